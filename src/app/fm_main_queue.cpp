// The window's view of the conversion queue: Convert and Stop, progress in
// the bar, the title, the running row's tooltip and the task bar, and the
// action after the last row. The queue itself runs in core/.
#include <QDir>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QTreeView>
#include <algorithm>

#include "app/fm_main.h"
#include "convert/file_job.h"
#include "platform/paths.h"
#include "platform/program_info.h"

namespace fp {

std::string PowerOffCountdownText(int seconds_left) {
  return "The computer will power off in " + std::to_string(seconds_left) + " s";
}

// The preview's state shows in its row's status cell while it plays; when
// it ends, the row shows its own status again: a preview's "Stop" must not
// read as a stopped conversion, nor hide which rows converted.
void TFmMain::PreviewStatus(int row, const QString& status) {
  model->SetStatusOverride(status == QLatin1String("Stop") ? -1 : row, status);
}

void TFmMain::ConnectQueue() {
  queue.job.encoder_path = services_.program_folder.toStdString() + "/register.dat";
  queue.job.work_dir = services_.program_folder.toStdString() + "/";
  queue.choices = [this](const TQueueItem& item) { return JobChoices(item.source); };
  queue.output_folder = [this] {
    TakeOutputFolder();
    return state.output_folder;
  };
  queue.report_missing = [this](const std::string& message) {
    services_.dialogs.Error(this, "", message);
  };
  queue.AddListener(this);
}

void TFmMain::StartQueue() {
  if (queue.Count() == 0) {
    // Nothing to convert: the window's line says what comes first, until
    // the next command.
    queue_line_ = state.FileMode() ? QStringLiteral("Add files first.")
                                   : QStringLiteral("Add a DVD first.");
    held.SetHint(queue_line_);
    return;
  }
  // The profile stays as it is while the queue runs.
  ClosePicker();
  queue.SetJobsAtOnce(jobs_at_once);
  // DVD jobs show activity before their encoder tells a time.
  queue.creep = !state.FileMode();
  ProgressBar1->setValue(0);
  ProgressBar1->show();
  state.current_item = 0;
  state.converting = true;
  shown_percent_ = -1;
  queue_started_ = SteadySeconds();
  queue.Start();
}

void TFmMain::ItemStarted(int row, const TQueueSlot&) {
  state.current_item = row;
  const TQueueProgress& progress = queue.Progress();
  held.SetHint(
      QStringLiteral("Converting %1 of %2").arg(progress.Position()).arg(progress.Count()));
  ShowQueueDisplay();
}

void TFmMain::ItemProgress(int row, const TQueueSlot&) {
  if (jobs_at_once <= 1) ProgressBar1->setValue(std::clamp(queue.Item(row).points, 0, 10000));
  ShowQueueDisplay();
}

void TFmMain::ItemsInserted(int first, int last) {
  // The estimate reads the current item's figures.
  for (int row = first; row <= last; ++row) {
    state.current_item = row;
    RefreshOutputSize(row);
  }
}

void TFmMain::QueueEnded(bool ran_to_end) {
  state.converting = false;
  ProgressBar1->hide();
  // "3 converted, 1 failed, 0:42", until the next command.
  std::string line = std::to_string(queue.ConvertedCount()) + " converted";
  if (queue.FailedCount() > 0) line += ", " + std::to_string(queue.FailedCount()) + " failed";
  line += ", " + ClockText(SteadySeconds() - queue_started_);
  queue_line_ = QString::fromStdString(ran_to_end ? line : "Stopped: " + line);
  held.SetHint(queue_line_);
  EndQueueDisplay(ran_to_end);
  if (ran_to_end) RunAfterFinishAction();
}

void TFmMain::ShowQueueDisplay() {
  const TQueueProgress& progress = queue.Progress();
  if (!progress.Running()) return;
  setWindowTitle(QString::fromStdString(QueueTitle(DropExeSuffix(state.exe_name), progress)));
  // With jobs side by side the bar shows the whole queue; alone, the job.
  if (jobs_at_once > 1) ProgressBar1->setValue(static_cast<int>(progress.Fraction() * 10000));
  // The task bar hears of whole percents only.
  const int percent = static_cast<int>(progress.Fraction() * 100);
  if (percent != shown_percent_) {
    shown_percent_ = percent;
    services_.shell.SetTaskProgress(progress.Fraction(), true);
  }
}

void TFmMain::EndQueueDisplay(bool ran_to_end) {
  setWindowTitle(QString::fromStdString(DropExeSuffix(state.exe_name)));
  services_.shell.SetTaskProgress(0, false);
  if (!ran_to_end) return;
  std::string summary = std::to_string(queue.ConvertedCount()) + " converted";
  if (queue.FailedCount() > 0) summary += ", " + std::to_string(queue.FailedCount()) + " failed";
  services_.shell.Notify(summary, queue.FailedCount() == 1 ? queue.LastFailure() : "");
}

TJobChoices TFmMain::JobChoices(const Toriginalinfo& source) const {
  return {{state.applied_profile, CurrentExtension(), state.FileMode(), &lists, &rate_slots,
           &source, QLocale::system().decimalPoint().at(0).toLatin1()},
          keep_shape,
          deinterlace,
          keep_location,
          CropWord(crop)};
}

void TFmMain::TakeOutputFolder() {
  state.output_folder =
      AbsoluteOutputFolder(PathBytes(ed_output->text()), QDir::homePath().toStdString());
}

void TFmMain::ShowProgress(int points) {
  queue.SetCurrentRow(state.current_item);
  queue.ShowProgress(points);
}

void TFmMain::StopQueue() {
  if (!state.converting) return;
  // Every job under way ends; each completion follows when its process has.
  queue.Stop();
  state.current_item = queue.Count() + 1;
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
