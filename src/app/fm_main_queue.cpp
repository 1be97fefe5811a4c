// The conversion queue: one job per row, progress in the Status column and
// the bar, failures shown as failures, the action after the last row.
#include <QDir>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>

#include "app/fm_main.h"
#include "convert/encoder_output.h"
#include "convert/file_job.h"
#include "convert/option_builders.h"
#include "profiles/estimate.h"
#include "sources/file_sources.h"

namespace fp {

namespace {

// 705 points read "07.05%".
QString ProgressText(int points) {
  return QStringLiteral("%1.%2%")
      .arg(points / 100, 2, 10, QLatin1Char('0'))
      .arg(points % 100, 2, 10, QLatin1Char('0'));
}

// The file a finished job left: the encoder names it when the planned name
// was taken meanwhile.
std::string FinalOutput(const TJobOutcome& outcome, const std::string& planned) {
  for (const std::string& line : outcome.last_lines)
    if (line.rfind("Output: ", 0) == 0) return line.substr(8);
  return planned;
}

}  // namespace

void TFmMain::SetRowStatus(int row, const QString& status) {
  if (QTreeWidgetItem* item = lv->topLevelItem(row)) item->setText(kStatusColumn, status);
}

void TFmMain::StartQueue() {
  if (lv->topLevelItemCount() == 0) return;
  // A job stopped a moment ago may still be ending: let its completion pass.
  PumpEventsUntil([this] { return !Runner().JobRunning(); }, 5000);
  Runner().ForgetReports();
  state.current_item = 0;
  state.progress_base = 0;
  ProgressBar1->setValue(0);
  ProgressBar1->show();
  state.converting = true;
  if (state.FileMode())
    StartFileJob();
  else
    StartDvdJob();
}

void TFmMain::StartFileJob() {
  const int row = state.current_item;
  const Toriginalinfo& source = originalinfo.at(row);
  TakeOutputFolder();
  job.input = source.path;
  std::string reason;
  if (!PrepareOutputFolder(state.output_folder, reason)) return FailCurrentJob(reason);
  const std::string folder = WithTrailingSlash(state.output_folder);
  const std::string extension = CurrentExtension();
  job.output =
      FileJobOutput(folder, source.path, lv->topLevelItem(row)->text(0).toStdString(), extension);
  const TOptionContext context{state.selected_profile,
                               extension,
                               state.FileMode(),
                               &lists,
                               &rate_slots,
                               &source,
                               QLocale::system().decimalPoint().at(0).toLatin1()};
  try {
    BuildJobOptions(context, job);
  } catch (const TNumberError& error) {
    return FailCurrentJob(std::string("The job cannot be prepared: ") + error.what());
  }
  job.total_seconds = HmsToSeconds(source.duration);
  job.limit_opt.clear();
  Runner().StartEncoder(job);
}

void TFmMain::TakeOutputFolder() {
  state.output_folder =
      AbsoluteOutputFolder(ed_output->text().toStdString(), QDir::homePath().toStdString());
}

void TFmMain::FailCurrentJob(const std::string& reason) {
  TJobOutcome outcome;
  outcome.start_error = reason;
  outcome.last_lines = {reason};
  // Never inside the call that was to start it: a long list of failures
  // must not pile up on the stack.
  QTimer::singleShot(0, this, [this, outcome] {
    ShowProgress(0);
    JobFinished(outcome);
  });
}

void TFmMain::ShowProgress(int points) {
  if (!Timer2->isActive()) points += state.progress_base;
  // A source without a duration gives no figure: keep the last one shown.
  if (points < 0) return;
  ProgressBar1->setValue(std::clamp(points, 0, 10000));
  if (state.current_item >= 0 && state.current_item < lv->topLevelItemCount())
    SetRowStatus(state.current_item, ProgressText(points));
}

void TFmMain::CreepTick() {
  ++state.progress_base;
  ShowProgress(state.progress_base);
}

void TFmMain::JobFinished(const TJobOutcome& outcome) {
  Timer2->stop();
  const int row = state.current_item;
  if (row >= 0 && row < lv->topLevelItemCount()) {
    const bool made =
        outcome.Succeeded() && std::filesystem::exists(FinalOutput(outcome, job.output));
    SetRowStatus(row, made ? QStringLiteral("Finish") : QStringLiteral("Failed"));
    QStringList details;
    for (const std::string& line : outcome.last_lines) details << QString::fromStdString(line);
    if (!made && details.isEmpty())
      details << (outcome.started ? QStringLiteral("The encoder ended without an output file.")
                                  : QString::fromStdString(outcome.start_error));
    QTreeWidgetItem* item = lv->topLevelItem(row);
    item->setData(0, kDetailsRole, made ? QStringList() : details);
    // Pointing anywhere on a failed row tells why it failed.
    for (int column = 1; column < lv->columnCount(); ++column)
      item->setToolTip(column, made ? QString() : details.join('\n'));
  }
  ++state.current_item;
  const int count = lv->topLevelItemCount();
  if (state.current_item >= count) {
    state.converting = false;
    if (state.current_item == count) {
      ProgressBar1->hide();
      RunAfterFinishAction();
    }
    return;
  }
  if (state.FileMode())
    StartFileJob();
  else
    StartDvdJob();
}

void TFmMain::StopQueue() {
  if (!state.converting) return;
  Runner().TerminateJob();
  SetRowStatus(state.current_item, QStringLiteral("Stop"));
  ProgressBar1->hide();
  state.current_item = lv->topLevelItemCount() + 1;
  state.converting = false;
  Timer2->stop();
}

void TFmMain::RunAfterFinishAction() {
  if (state.finish_action == 1) services_.shell.OpenFolder(state.output_folder);
  if (state.finish_action == 2) services_.shell.PowerOff();
}

}  // namespace fp
