// The conversion queue: one job per row, up to jobs_at_once of them side by
// side, progress in the Status column and the bar, failures shown as
// failures, the action after the last row.
#include <QDir>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>

#include "app/fm_main.h"
#include "app/queue_slot.h"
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

TQueueSlot& TFmMain::AddQueueSlot() {
  auto made = std::make_unique<TQueueSlot>();
  TQueueSlot* const slot = made.get();
  TRunnerHooks hooks;
  hooks.ProgressBase = [slot] { return slot->progress_base; };
  hooks.StopCreep = [this, slot] { EndCreep(*slot); };
  // A stopped row keeps its "Stop".
  hooks.ShowProgress = [this, slot](int points) {
    if (slot->row >= 0 && !slot->stopped) ShowRowProgress(*slot, slot->row, points);
  };
  hooks.ShowTimeDone = [this, slot](int64_t seconds) {
    if (slot->row >= 0 && !slot->stopped)
      SetRowStatus(slot->row, QString::fromStdString(TimeDoneText(seconds)));
  };
  hooks.JobFinished = [this, slot](const TJobOutcome& outcome) { SlotFinished(*slot, outcome); };
  // Jobs side by side that miss the same part tell it once.
  hooks.ReportMissing = [this](const std::string& message) {
    if (state.converting && !queue_reported_.insert(message).second) return;
    services_.dialogs.Error(this, "", message);
  };
  if (slots_.empty()) {
    runner_ = std::make_unique<TEncoderRunner>(std::move(hooks));
    slot->runner = runner_.get();
  } else {
    slot->own_runner = std::make_unique<TEncoderRunner>(std::move(hooks));
    slot->runner = slot->own_runner.get();
  }
  slots_.push_back(std::move(made));
  return *slot;
}

bool TFmMain::JobsRunning() const {
  return std::any_of(slots_.begin(), slots_.end(), [](const auto& slot) { return slot->Busy(); });
}

void TFmMain::StartQueue() {
  if (lv->topLevelItemCount() == 0) return;
  // The profile stays as it is while the queue runs.
  ClosePicker();
  // Jobs stopped a moment ago may still be ending: let their completions pass.
  PumpEventsUntil([this] { return !JobsRunning(); }, 5000);
  for (const auto& slot : slots_) {
    slot->runner->ForgetReports();
    // The creep goes on from job to job of a slot, not from queue to queue.
    slot->progress_base = 0;
  }
  queue_reported_.clear();
  state.current_item = 0;
  next_row_ = 0;
  ProgressBar1->setValue(0);
  ProgressBar1->show();
  state.converting = true;
  BeginQueueDisplay();
  FillSlots();
}

// Free slots take the next rows in order, never more jobs at once than the
// setting asks; the queue ends once no slot has a job and no row is left.
void TFmMain::FillSlots() {
  if (!state.converting) return;
  const int jobs = std::max(1, jobs_at_once);
  while (static_cast<int>(slots_.size()) < jobs) AddQueueSlot();
  int busy = static_cast<int>(
      std::count_if(slots_.begin(), slots_.end(), [](const auto& slot) { return slot->Busy(); }));
  for (int i = 0; i < jobs && busy < jobs; ++i) {
    TQueueSlot& slot = *slots_[i];
    if (slot.Busy()) continue;
    // The window's runner sets the stall limit for every slot.
    slot.runner->SetStallLimit(runner_->StallLimit());
    slot.job = job;
    if (!(state.FileMode() ? StartFileJob(slot) : StartDvdJob(slot))) break;
    ++busy;
  }
  if (busy > 0) return;
  state.converting = false;
  Timer2->stop();
  ProgressBar1->hide();
  EndQueueDisplay(true);
  RunAfterFinishAction();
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
  for (const auto& slot : slots_)
    if (QTreeWidgetItem* item = slot->stopped ? nullptr : lv->topLevelItem(slot->row))
      item->setToolTip(kStatusColumn,
                       QString::fromStdString(RowProgressTip(queue_progress_, slot->row)));
  // With jobs side by side the bar shows the whole queue; alone, the job.
  if (jobs_at_once > 1)
    ProgressBar1->setValue(static_cast<int>(queue_progress_.Fraction() * 10000));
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

bool TFmMain::StartFileJob(TQueueSlot& slot) {
  if (next_row_ >= lv->topLevelItemCount()) return false;
  const int row = state.current_item = next_row_++;
  slot.row = row;
  const Toriginalinfo& source = originalinfo.at(row);
  TakeOutputFolder();
  std::string reason;
  const bool prepared =
      PrepareFileRowJob(JobChoices(source), PathBytes(lv->topLevelItem(row)->text(0)),
                        state.output_folder, slot.job, reason, PlannedOutputs(slot));
  LaunchSlotJob(slot, prepared, reason);
  return true;
}

// Outputs of the other slots' jobs are not there until they end: a row of
// the same name started meanwhile must not plan the same file.
TTakenNames TFmMain::PlannedOutputs(const TQueueSlot& except) const {
  TTakenNames taken;
  for (const auto& slot : slots_)
    if (slot.get() != &except && slot->Busy()) taken.insert(slot->job.output);
  return taken;
}

void TFmMain::LaunchSlotJob(TQueueSlot& slot, bool prepared, const std::string& reason) {
  slot.stopped = false;
  if (!prepared) {
    slot.job.output.clear();  // it plans no file that others must keep clear of
    TJobOutcome outcome;
    outcome.start_error = reason;
    outcome.last_lines = {reason};
    // Never inside the call that was to start it: a long list of failures
    // must not pile up on the stack.
    QTimer::singleShot(0, this, [this, &slot, outcome] {
      if (!slot.stopped) ShowRowProgress(slot, slot.row, 0);
      SlotFinished(slot, outcome);
    });
    return;
  }
  job = slot.job;  // the job last started, as the window has always kept it
  queue_progress_.RowStarted(slot.row);
  ShowQueueDisplay();
  slot.runner->StartEncoder(slot.job);
  if (state.FileMode()) return;
  // A DVD job shows activity before its encoder tells a time; one timer
  // creeps every slot that waits.
  slot.creeping = true;
  if (!Timer2->isActive()) Timer2->start();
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
  TQueueSlot& first = *slots_.front();
  ShowRowProgress(first, first.row >= 0 ? first.row : state.current_item, points);
}

void TFmMain::ShowRowProgress(TQueueSlot& slot, int row, int points) {
  if (!slot.creeping) points += slot.progress_base;
  // A source without a duration gives no figure: keep the last one shown.
  if (points < 0) return;
  if (jobs_at_once <= 1) ProgressBar1->setValue(std::clamp(points, 0, 10000));
  if (row >= 0 && row < lv->topLevelItemCount()) {
    SetRowStatus(row, ProgressText(points));
    // The creep is no measure of the job.
    if (!slot.creeping && row < static_cast<int>(originalinfo.size()))
      queue_progress_.RowProgress(
          row, std::min(points, 10000) / 10000.0 * HmsToSeconds(originalinfo[row].duration));
    ShowQueueDisplay();
  }
}

void TFmMain::EndCreep(TQueueSlot& slot) {
  slot.creeping = false;
  if (std::none_of(slots_.begin(), slots_.end(), [](const auto& s) { return s->creeping; }))
    Timer2->stop();
}

void TFmMain::CreepTick() {
  for (const auto& slot : slots_) {
    if (!slot->creeping || slot->row < 0) continue;
    ++slot->progress_base;
    ShowRowProgress(*slot, slot->row, slot->progress_base);
  }
}

void TFmMain::SlotFinished(TQueueSlot& slot, const TJobOutcome& outcome) {
  EndCreep(slot);
  const int row = slot.row;
  slot.row = -1;
  QTreeWidgetItem* item = lv->topLevelItem(row);
  // A stopped row keeps its log too, and its "Stop".
  if (item) item->setData(0, kLogRole, QString::fromStdString(outcome.log));
  if (slot.stopped) {
    slot.stopped = false;
    // A queue started meanwhile waited for this slot.
    return FillSlots();
  }
  if (item) {
    const bool made = JobMadeOutput(outcome, slot.job.output);
    SetRowStatus(row, made ? QStringLiteral("Finish") : QStringLiteral("Failed"));
    QStringList details;
    for (const std::string& line : FailureDetails(outcome)) details << QString::fromStdString(line);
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
  FillSlots();
}

void TFmMain::StopQueue() {
  if (!state.converting) return;
  // Every job under way ends; each completion follows when its process has.
  for (const auto& slot : slots_) {
    if (slot->row < 0 || slot->stopped) continue;
    slot->runner->TerminateJob();
    SetRowStatus(slot->row, QStringLiteral("Stop"));
    slot->stopped = true;
    slot->creeping = false;
  }
  ProgressBar1->hide();
  state.current_item = next_row_ = lv->topLevelItemCount() + 1;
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
