#include "core/queue.h"

#include <algorithm>

#include "convert/encoder_output.h"
#include "convert/probe_tracks.h"
#include "names/job_record.h"
#include "names/segment_share.h"
#include "platform/program_info.h"
#include "platform/tthread.h"
#include "profiles/estimate.h"
#include "sources/file_tracks.h"
#include "sources/ifo_library.h"

namespace fp {

namespace {

// Counts a task under way for as long as it lives.
class TCounted {
 public:
  explicit TCounted(int& count) : count_(count) { ++count_; }
  ~TCounted() { --count_; }
  TCounted(const TCounted&) = delete;
  TCounted& operator=(const TCounted&) = delete;

 private:
  int& count_;
};

std::string WithoutLeadingSpaces(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first);
}

}  // namespace

std::string ProgressText(int points) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d.%02d%%", points / 100, points % 100);
  return text;
}

TQueue::TQueue() {
  probe_pool_ = std::make_unique<TProbePool>(ProcessorCores(), [this](const std::string& message) {
    if (report_missing) report_missing(message);
  });
  creep_timer_.setInterval(1000);
  QObject::connect(&creep_timer_, &QTimer::timeout, [this] { CreepTick(); });
  AddSlot();  // the first slot holds the settings (stall limit) the others copy
}

TQueue::~TQueue() {
  Close();
}

void TQueue::Close() {
  if (closing_) return;
  probe_pool_->End();
  // Jobs still under way end with the queue, each runner while every slot
  // is still there for the completions that pass meanwhile; nobody hears
  // of them and none starts more.
  closing_ = true;
  converting_ = false;
  listeners_.clear();
  for (const auto& slot : slots_) slot->stopped = true;
  for (auto slot = slots_.rbegin(); slot != slots_.rend(); ++slot) (*slot)->runner.reset();
}

void TQueue::Changed(int row) {
  if (Valid(row)) Tell([&](IQueueListener& l) { l.ItemChanged(row); });
}

void TQueue::Append(TQueueItem item) {
  const int row = Count();
  Tell([&](IQueueListener& l) { l.ItemsAboutToBeInserted(row, row); });
  items_.push_back(std::move(item));
  Tell([&](IQueueListener& l) { l.ItemsInserted(row, row); });
  if (!converting_) return;
  // A queue that runs takes the item in its turn.
  progress_.AddRow(HmsToSeconds(items_.back().source.duration), items_.back().checked);
  FillSlots();
}

void TQueue::SetChecked(int row, bool checked) {
  if (!Valid(row) || items_[row].checked == checked) return;
  items_[row].checked = checked;
  Changed(row);
}

void TQueue::Remove(std::vector<int> rows, bool title_view) {
  if (JobsRunning()) return;
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  std::erase_if(rows, [this](int row) { return !Valid(row); });
  if (rows.empty()) return;
  std::vector<int> dvd_rows;
  for (const int row : rows)
    if (items_[row].dvd_row >= 0) dvd_rows.push_back(items_[row].dvd_row);
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
    const int r = *row;
    Tell([&](IQueueListener& l) { l.ItemsAboutToBeRemoved(r, r); });
    items_.erase(items_.begin() + r);
    Tell([&](IQueueListener& l) { l.ItemsRemoved(r, r); });
  }
  if (dvd_rows.empty()) return;
  // The DVD's records keep in step with the items that remain.
  std::sort(dvd_rows.begin(), dvd_rows.end());
  if (!dvd.items.empty()) dvd.RemoveItems(dvd_rows, title_view);
  for (TQueueItem& item : items_)
    if (item.dvd_row >= 0)
      item.dvd_row -= static_cast<int>(
          std::lower_bound(dvd_rows.begin(), dvd_rows.end(), item.dvd_row) - dvd_rows.begin());
}

void TQueue::Clear() {
  if (JobsRunning()) return;
  ClearItems();
  dvd.Reset();
}

void TQueue::ClearItems() {
  if (JobsRunning()) return;
  if (!items_.empty()) {
    const int last = Count() - 1;
    Tell([&](IQueueListener& l) { l.ItemsAboutToBeRemoved(0, last); });
    items_.clear();
    Tell([&](IQueueListener& l) { l.ItemsRemoved(0, last); });
  }
}

void TQueue::AppendDvdItem(int index, const TListedItem& listed) {
  TQueueItem item;
  item.source = ListedItemInfo(listed);
  // The angles are shown; the output is named by the caption alone.
  item.caption = listed.caption;
  item.shown = ShownCaption(listed);
  item.dvd_row = index;
  item.checked = false;
  Append(std::move(item));
}

namespace {

// Listed items become the queue's items as they come.
class TDvdItemSink : public IDvdItemSink {
 public:
  TDvdItemSink(TQueue& queue, const TQueue::TDvdListing& listing)
      : queue_(queue), listing_(listing) {}
  void AppendItem(int index, const TListedItem& item) override {
    queue_.AppendDvdItem(index, item);
    if (listing_.listed) listing_.listed(queue_.Count() - 1);
  }
  bool Cancelled() override { return listing_.cancelled && listing_.cancelled(); }

 private:
  TQueue& queue_;
  const TQueue::TDvdListing& listing_;
};

}  // namespace

void TQueue::ListDvdSource(const std::string& path, bool title_view, const TDvdListing& listing) {
  TDvdItemSink sink(*this, listing);
  dvd.AddSource(path);
  dvd.ListLastSource(IfoLibrary(), sink, title_view);
}

void TQueue::RelistDvd(bool title_view, const TDvdListing& listing) {
  ClearItems();
  TDvdItemSink sink(*this, listing);
  dvd.Relist(IfoLibrary(), sink, title_view);
}

std::vector<TNotAdded> TQueue::AddFiles(const std::vector<std::string>& files,
                                        const std::function<bool()>& go_on,
                                        bool keep_unreadable) {
  probe_pool_->ForgetReports();
  std::vector<TNotAdded> missed;
  const TCounted adding(adding_);
  probe_pool_->ProbeEach(files, job.encoder_path, job.work_dir, [&](TProbed& probed) {
    if (go_on && !go_on()) return false;
    TQueueItem item;
    item.path = probed.path;
    item.caption = ItemName(probed.path);
    item.shown = item.caption;
    std::optional<Toriginalinfo> info = SourceFromProbe(probed.path, probed.probe);
    if (info) {
      ReadProbeTracks(probed.outcome.output, *info);
      AddSubtitleFiles(*info);
      item.source = std::move(*info);
    } else {
      const std::string why =
          NotAddedReason(probed.outcome, TEncoderRunner::kProbeDeadlineMs / 1000);
      if (!keep_unreadable) {
        missed.push_back({probed.path, why});
        return true;
      }
      item.source.path = probed.path;
      item.not_added = why;
    }
    Append(std::move(item));
    return true;
  });
  return missed;
}

void TQueue::EndAdding() {
  probe_pool_->End();
}

TQueueSlot& TQueue::AddSlot() {
  auto made = std::make_unique<TQueueSlot>();
  TQueueSlot* const slot = made.get();
  TRunnerHooks hooks;
  hooks.ProgressBase = [slot] { return slot->progress_base; };
  hooks.StopCreep = [this, slot] { EndCreep(*slot); };
  hooks.ShowProgress = [this, slot](int points) { SlotProgress(*slot, points); };
  hooks.ShowTimeDone = [this, slot](int64_t seconds) { SlotTimeDone(*slot, seconds); };
  hooks.JobFinished = [this, slot](const TJobOutcome& outcome) { SlotFinished(*slot, outcome); };
  hooks.ReportMissing = [this](const std::string& message) { Missing(message); };
  slot->runner = std::make_unique<TEncoderRunner>(std::move(hooks));
  if (!slots_.empty()) slot->runner->SetStallLimit(Runner().StallLimit());
  slots_.push_back(std::move(made));
  return *slot;
}

bool TQueue::JobsRunning() const {
  return std::any_of(slots_.begin(), slots_.end(), [](const auto& slot) { return slot->Busy(); });
}

void TQueue::Start() {
  // Jobs stopped a moment ago may still be ending: let their completions pass.
  PumpEventsUntil([this] { return !JobsRunning(); }, 5000);
  for (const auto& slot : slots_) {
    slot->runner->ForgetReports();
    // The creep goes on from job to job of a slot, not from queue to queue.
    slot->progress_base = 0;
  }
  reported_.clear();
  next_row_ = current_row_ = 0;
  converted_ = failed_ = 0;
  last_failure_.clear();
  std::vector<int> seconds;
  std::vector<bool> converted;
  for (const TQueueItem& item : items_) {
    seconds.push_back(HmsToSeconds(item.source.duration));
    converted.push_back(item.checked);
  }
  progress_.Start(seconds, converted);
  converting_ = true;
  FillSlots();
}

void TQueue::SetMoreComing(bool more) {
  more_coming_ = more;
  if (!more) FillSlots();
}

// Free slots take the next items in order, never more jobs at once than
// asked; the queue ends once no slot has a job and no item is left.
void TQueue::FillSlots() {
  if (!converting_ || closing_) return;
  while (static_cast<int>(slots_.size()) < jobs_at_once_) AddSlot();
  int busy = 0;
  for (const auto& slot : slots_) busy += slot->Busy() ? slot->workers : 0;
  for (int i = 0; i < jobs_at_once_ && busy < jobs_at_once_; ++i) {
    TQueueSlot& slot = *slots_[i];
    if (slot.Busy()) continue;
    slot.runner->SetStallLimit(Runner().StallLimit());
    slot.job = job;
    slot.workers = 1;
    if (!StartNext(slot)) break;
    busy += slot.workers;
  }
  if (busy > 0 || more_coming_) return;
  EndQueue(true);
}

void TQueue::EndQueue(bool ran_to_end) {
  converting_ = false;
  creep_timer_.stop();
  Tell([&](IQueueListener& l) { l.QueueEnded(ran_to_end); });
  progress_.Stop();
}

bool TQueue::StartNext(TQueueSlot& slot) {
  // Unchecked items are skipped and keep what they show.
  while (next_row_ < Count() && !items_[next_row_].checked) ++next_row_;
  if (next_row_ >= Count()) return false;
  const int row = current_row_ = next_row_++;
  slot.row = row;
  const TQueueItem& item = items_[row];
  if (!item.not_added.empty()) {
    Launch(slot, false, item.not_added);
    return true;
  }
  if (item.dvd_row >= static_cast<int>(dvd.items.size())) {
    Launch(slot, false, "The item has no DVD record.");
    return true;
  }
  const std::string folder = output_folder ? output_folder() : std::string();
  const TJobChoices chosen = choices(item);
  std::string reason;
  const bool prepared =
      item.dvd_row >= 0
          ? PrepareDvdRowJob(chosen, DvdJobItemOf(dvd.items[item.dvd_row], item.caption), folder,
                             slot.job, reason, PlannedOutputs(slot))
          : PrepareFileRowJob(chosen, item.caption, folder, slot.job, reason,
                              PlannedOutputs(slot));
  slot.key.clear();
  if (prepared && skip_done) {
    slot.key = JobKeyOf(slot.job);
    if (const std::optional<std::string> done =
            names::FinishedOutputOf(slot.job.output, slot.key)) {
      LaunchDone(slot, *done);
      return true;
    }
  }
  if (prepared) {
    if (skip_done) slot.job.track_opt += " " + std::string(names::kJobRecordOption);
    slot.workers = SpareWorkers(slot);
    if (slot.workers > 1)
      slot.job.track_opt +=
          " " + std::string(names::kSegmentWorkersOption) + " " + std::to_string(slot.workers);
  }
  Launch(slot, prepared, reason);
  return true;
}

// The slots a job may take for its segments: those free once it starts,
// when no item waits for them, up to its count of segments.
int TQueue::SpareWorkers(const TQueueSlot& slot) const {
  const TQueueItem& item = items_[slot.row];
  if (more_coming_) return 1;
  for (int row = next_row_; row < Count(); ++row)
    if (items_[row].checked) return 1;
  int free = jobs_at_once_;
  for (const auto& other : slots_)
    if (other.get() != &slot && other->Busy()) free -= other->workers;
  const int segments =
      static_cast<int>(HmsToSeconds(item.source.duration) / names::SegmentSeconds());
  return std::max(1, std::min(free, segments < 2 ? 1 : segments));
}

// Outputs of the other slots' jobs are not there until they end: an item of
// the same name started meanwhile must not plan the same file.
TTakenNames TQueue::PlannedOutputs(const TQueueSlot& except) const {
  TTakenNames taken;
  for (const auto& slot : slots_)
    if (slot.get() != &except && slot->Busy() && !slot->job.output.empty())
      taken.insert(slot->job.output);
  return taken;
}

// No process runs: the item ends next, on the file found.
void TQueue::LaunchDone(TQueueSlot& slot, const std::string& output) {
  Launch(slot, false, {});
  slot.done_before = output;
}

void TQueue::Launch(TQueueSlot& slot, bool prepared, const std::string& reason) {
  slot.done_before.clear();
  slot.stopped = false;
  slot.prepared = prepared;
  slot.started = SteadySeconds();
  const int row = slot.row;
  TQueueItem& item = items_[row];
  item.state = TItemState::Running;
  item.points = -1;
  item.seconds_done = -1;
  item.details.clear();
  item.output.clear();
  item.done_before = false;
  item.left_to_others = false;
  if (!prepared) {
    slot.job.output.clear();  // it plans no file that others must keep clear of
    TJobOutcome outcome;
    outcome.start_error = reason;
    outcome.last_lines = {reason};
    Tell([&](IQueueListener& l) { l.ItemStarted(row, slot); });
    // Never inside the call that was to start it: a long list of failures
    // must not pile up on the stack.
    QTimer::singleShot(0, &creep_timer_, [this, &slot, outcome] {
      if (!slot.stopped) SlotProgress(slot, 0);
      SlotFinished(slot, outcome);
    });
    return;
  }
  job = slot.job;  // the job last started
  item.note = slot.job.output_note;
  progress_.RowStarted(row);
  Tell([&](IQueueListener& l) { l.ItemStarted(row, slot); });
  slot.runner->StartEncoder(slot.job);
  if (!creep) return;
  // One timer creeps every slot that waits for its encoder's first time.
  slot.creeping = true;
  if (!creep_timer_.isActive()) creep_timer_.start();
}

void TQueue::SlotProgress(TQueueSlot& slot, int points) {
  // A stopped item keeps its "Stop".
  if (slot.row >= 0 && !slot.stopped) RowProgress(slot, slot.row, points);
}

void TQueue::ShowProgress(int points) {
  TQueueSlot& first = *slots_.front();
  RowProgress(first, first.row >= 0 ? first.row : current_row_, points);
}

void TQueue::RowProgress(TQueueSlot& slot, int row, int points) {
  if (!Valid(row)) return;
  if (!slot.creeping) points += slot.progress_base;
  // A source without a duration gives no figure: keep the last one.
  if (points < 0) return;
  TQueueItem& item = items_[row];
  item.state = TItemState::Running;
  item.points = points;
  // The creep is no measure of the job.
  if (!slot.creeping)
    progress_.RowProgress(row, std::min(points, 10000) / 10000.0 * HmsToSeconds(item.source.duration));
  Tell([&](IQueueListener& l) { l.ItemProgress(row, slot); });
}

void TQueue::SlotTimeDone(TQueueSlot& slot, int64_t seconds) {
  if (slot.row < 0 || slot.stopped || !Valid(slot.row)) return;
  items_[slot.row].seconds_done = static_cast<double>(seconds);
  const int row = slot.row;
  Tell([&](IQueueListener& l) { l.ItemProgress(row, slot); });
}

void TQueue::EndCreep(TQueueSlot& slot) {
  slot.creeping = false;
  if (std::none_of(slots_.begin(), slots_.end(), [](const auto& s) { return s->creeping; }))
    creep_timer_.stop();
}

void TQueue::CreepTick() {
  for (const auto& slot : slots_) {
    if (!slot->creeping || slot->row < 0) continue;
    ++slot->progress_base;
    SlotProgress(*slot, slot->progress_base);
  }
}

void TQueue::SlotFinished(TQueueSlot& slot, const TJobOutcome& outcome) {
  if (closing_) return;
  EndCreep(slot);
  const int row = slot.row;
  slot.row = -1;
  slot.workers = 1;
  if (!Valid(row)) return FillSlots();
  TQueueItem& item = items_[row];
  // A stopped item keeps its log too, and its "Stop".
  item.log = outcome.log;
  item.took = SteadySeconds() - slot.started;
  if (slot.stopped) {
    slot.stopped = false;
    Tell([&](IQueueListener& l) { l.ItemEnded(row, slot); });
    // A queue started meanwhile waited for this slot.
    return FillSlots();
  }
  const bool done_before = !slot.done_before.empty();
  const bool left_to_others =
      outcome.started && outcome.exited && outcome.exit_status == names::kExitSegmentsLeftToOthers;
  const bool made = done_before || left_to_others || JobMadeOutput(outcome, slot.job.output);
  item.state = made ? TItemState::Finished : TItemState::Failed;
  item.left_to_others = left_to_others;
  if (left_to_others) {
    item.output = slot.job.output;
    ++converted_;
  } else if (done_before) {
    item.output = slot.done_before;
    item.done_before = true;
    item.took = 0;
    slot.done_before.clear();
    ++converted_;
  } else if (made) {
    item.output = FinalOutput(outcome, slot.job.output);
    // Kept with the file, for a run of the same job that comes after.
    if (skip_done) names::RecordJob(item.output, slot.key);
    ++converted_;
  } else {
    item.details = FailureDetails(outcome);
    ++failed_;
    last_failure_ = WithoutLeadingSpaces(item.shown) + ": " + item.details.back();
  }
  progress_.RowEnded(row);
  Tell([&](IQueueListener& l) { l.ItemChanged(row); });
  Tell([&](IQueueListener& l) { l.ItemEnded(row, slot); });
  FillSlots();
}

void TQueue::Stop() {
  if (!converting_) return;
  // Every job under way ends; each completion follows when its process has.
  for (const auto& slot : slots_) {
    if (slot->row < 0 || slot->stopped) continue;
    slot->runner->TerminateJob();
    items_[slot->row].state = TItemState::Stopped;
    slot->stopped = true;
    slot->creeping = false;
    Changed(slot->row);
  }
  next_row_ = Count() + 1;
  EndQueue(false);
}

void TQueue::Missing(const std::string& message) {
  // Jobs side by side that miss the same part tell it once.
  if (converting_ && !reported_.insert(message).second) return;
  if (report_missing) report_missing(message);
}

}  // namespace fp
