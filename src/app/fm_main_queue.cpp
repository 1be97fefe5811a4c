// The conversion queue: one job per row, progress in the Status column and
// the bar, failures shown as failures, the action after the last row.
#include <QDir>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QTimer>
#include <QTreeWidget>

#include "app/fm_main.h"
#include "convert/encoder_output.h"
#include "convert/file_job.h"
#include "convert/option_builders.h"
#include "convert/queue_job.h"
#include "convert/queue_progress.h"
#include "platform/paths.h"
#include "platform/program_info.h"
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

}  // namespace

std::string PowerOffCountdownText(int seconds_left) {
  return "The computer will power off in " + std::to_string(seconds_left) + " s";
}

void TFmMain::SetRowStatus(int row, const QString& status) {
  if (QTreeWidgetItem* item = lv->topLevelItem(row)) item->setText(kStatusColumn, status);
}

void TFmMain::StartQueue() {
  if (lv->topLevelItemCount() == 0) return;
  // The profile stays as it is while the queue runs.
  ClosePicker();
  // A job stopped a moment ago may still be ending: let its completion pass.
  PumpEventsUntil([this] { return !Runner().JobRunning(); }, 5000);
  Runner().ForgetReports();
  state.current_item = 0;
  state.progress_base = 0;
  ProgressBar1->setValue(0);
  ProgressBar1->show();
  state.converting = true;
  BeginQueueDisplay();
  if (state.FileMode())
    StartFileJob();
  else
    StartDvdJob();
}

void TFmMain::BeginQueueDisplay() {
  std::vector<int> seconds;
  std::vector<bool> converted;
  for (int row = 0; row < lv->topLevelItemCount(); ++row) {
    seconds.push_back(
        row < static_cast<int>(originalinfo.size()) ? HmsToSeconds(originalinfo[row].duration) : 0);
    converted.push_back(state.FileMode() || lv->topLevelItem(row)->checkState(0) == Qt::Checked);
  }
  queue_progress_.Start(seconds, converted);
  queue_converted_ = queue_failed_ = 0;
  queue_failure_.clear();
  shown_percent_ = -1;
}

void TFmMain::ShowQueueDisplay() {
  if (!queue_progress_.Running()) return;
  setWindowTitle(
      QString::fromStdString(QueueTitle(DropExeSuffix(state.exe_name), queue_progress_)));
  const int row = state.current_item;
  if (QTreeWidgetItem* item = lv->topLevelItem(row))
    item->setToolTip(kStatusColumn, QString::fromStdString(RowProgressTip(queue_progress_)));
  // The task bar hears of whole percents only.
  const int percent = static_cast<int>(queue_progress_.Fraction() * 100);
  if (percent != shown_percent_) {
    shown_percent_ = percent;
    services_.shell.SetTaskProgress(queue_progress_.Fraction(), true);
  }
}

void TFmMain::EndQueueDisplay(bool ran_to_end) {
  if (!queue_progress_.Running()) return;
  queue_progress_.Stop();
  setWindowTitle(QString::fromStdString(DropExeSuffix(state.exe_name)));
  services_.shell.SetTaskProgress(0, false);
  if (!ran_to_end) return;
  std::string summary = std::to_string(queue_converted_) + " converted";
  if (queue_failed_ > 0) summary += ", " + std::to_string(queue_failed_) + " failed";
  services_.shell.Notify(summary, queue_failed_ == 1 ? queue_failure_ : "");
}

void TFmMain::JobStarting(int row) {
  running_row_ = row;
  queue_progress_.RowStarted(row);
  ShowQueueDisplay();
}

void TFmMain::StartFileJob() {
  const int row = state.current_item;
  const Toriginalinfo& source = originalinfo.at(row);
  TakeOutputFolder();
  std::string reason;
  if (!PrepareFileRowJob(JobChoices(source), PathBytes(lv->topLevelItem(row)->text(0)),
                         state.output_folder, job, reason))
    return FailCurrentJob(reason);
  JobStarting(row);
  Runner().StartEncoder(job);
}

TJobChoices TFmMain::JobChoices(const Toriginalinfo& source) const {
  return {{state.applied_profile, CurrentExtension(), state.FileMode(), &lists, &rate_slots,
           &source, QLocale::system().decimalPoint().at(0).toLatin1()},
          keep_shape,
          deinterlace,
          keep_location};
}

void TFmMain::TakeOutputFolder() {
  state.output_folder =
      AbsoluteOutputFolder(PathBytes(ed_output->text()), QDir::homePath().toStdString());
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
  const int row = state.current_item;
  if (row >= 0 && row < lv->topLevelItemCount()) {
    SetRowStatus(row, ProgressText(points));
    // The creep is no measure of the job.
    if (!Timer2->isActive() && row < static_cast<int>(originalinfo.size()))
      queue_progress_.RowProgress(
          row, std::min(points, 10000) / 10000.0 * HmsToSeconds(originalinfo[row].duration));
    ShowQueueDisplay();
  }
}

void TFmMain::CreepTick() {
  ++state.progress_base;
  ShowProgress(state.progress_base);
}

void TFmMain::JobFinished(const TJobOutcome& outcome) {
  Timer2->stop();
  // A stopped row keeps its log too.
  if (QTreeWidgetItem* ran = lv->topLevelItem(running_row_))
    ran->setData(0, kLogRole, QString::fromStdString(outcome.log));
  running_row_ = -1;
  const int row = state.current_item;
  if (row >= 0 && row < lv->topLevelItemCount()) {
    const bool made = JobMadeOutput(outcome, job.output);
    SetRowStatus(row, made ? QStringLiteral("Finish") : QStringLiteral("Failed"));
    QStringList details;
    for (const std::string& line : FailureDetails(outcome)) details << QString::fromStdString(line);
    QTreeWidgetItem* item = lv->topLevelItem(row);
    item->setData(0, kDetailsRole, made ? QStringList() : details);
    queue_progress_.RowEnded(row);
    if (made) {
      ++queue_converted_;
    } else {
      ++queue_failed_;
      queue_failure_ = item->text(0).trimmed().toStdString() + ": " + details.last().toStdString();
    }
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
      EndQueueDisplay(true);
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
  EndQueueDisplay(false);
}

void TFmMain::RunAfterFinishAction() {
  if (state.finish_action == 1) services_.shell.OpenFolder(state.output_folder);
  if (state.finish_action == 2) PowerOffAnnounced();
}

void TFmMain::PowerOffAnnounced() {
  // Whoever is at the machine has a minute to keep it on.
  const bool ran_out =
      services_.dialogs.Countdown(this, "", PowerOffCountdownText, kPowerOffSeconds);
  if (!ran_out) return;
  const std::string refused = services_.shell.PowerOff();
  if (!refused.empty())
    services_.dialogs.Warning(this, "", "The computer could not be powered off: " + refused);
}

}  // namespace fp
