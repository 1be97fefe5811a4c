// The conversion queue, once for both fronts: its items, up to a number of
// jobs side by side, start and stop, the stall watch, the names planned for
// outputs still being written, how far the whole queue has come, and the
// adding of sources (files probed several at a time, a DVD's items as they
// are listed). The window shows it through a list model, the batch prints
// its events; neither schedules a job of its own.
#pragma once

#include <QTimer>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "convert/encoder_runner.h"
#include "convert/file_job.h"
#include "convert/intputrec.h"
#include "convert/probe_pool.h"
#include "convert/queue_job.h"
#include "core/queue_item.h"
#include "core/queue_progress.h"
#include "core/queue_slot.h"
#include "sources/dvd_titles.h"
#include "sources/file_sources.h"

namespace fp {

// What a view hears of the queue, always on the UI thread. Rows inserted
// and removed come in pairs, as a list model needs them.
class IQueueListener {
 public:
  virtual ~IQueueListener() = default;
  virtual void ItemsAboutToBeInserted(int first, int last) {}
  virtual void ItemsInserted(int first, int last) {}
  virtual void ItemsAboutToBeRemoved(int first, int last) {}
  virtual void ItemsRemoved(int first, int last) {}
  // Any of the item's fields changed: its state, progress, record or check.
  virtual void ItemChanged(int row) {}
  // Its job was prepared and started (the slot's job is its job), or it
  // could not be prepared: it ends next, as failed.
  virtual void ItemStarted(int row, const TQueueSlot& slot) {}
  // Its job told how far it has come (points or seconds done).
  virtual void ItemProgress(int row, const TQueueSlot& slot) {}
  // Its job ended: the item's state, output, details and log tell how.
  virtual void ItemEnded(int row, const TQueueSlot& slot) {}
  // The queue ended: ran_to_end false when Stop ended it. Jobs that Stop
  // ended may still be ending; their ItemEnded follows.
  virtual void QueueEnded(bool ran_to_end) {}
};

class TQueue {
 public:
  TQueue();
  ~TQueue();
  TQueue(const TQueue&) = delete;
  TQueue& operator=(const TQueue&) = delete;

  void AddListener(IQueueListener* listener) { listeners_.push_back(listener); }
  // Ends every job and probe under way, telling nobody, and starts no more
  // (the window closes); nothing but the items may be used afterwards.
  void Close();

  // --- The items ---
  int Count() const { return static_cast<int>(items_.size()); }
  const std::vector<TQueueItem>& Items() const { return items_; }
  const TQueueItem& Item(int row) const { return items_.at(row); }
  // For changes of an item's record or choices; tell them with Changed.
  TQueueItem& Edit(int row) { return items_.at(row); }
  void Changed(int row);
  bool Valid(int row) const { return row >= 0 && row < Count(); }
  void Append(TQueueItem item);
  void SetChecked(int row, bool checked);
  // Drops rows (any order) while no job runs; a DVD's records follow its items.
  void Remove(std::vector<int> rows, bool title_view = true);
  // Every item goes; with a DVD, its records too.
  void Clear();
  // Every item goes; a DVD's records stay (its other view lists them again).
  void ClearItems();

  // --- Adding sources ---
  // The DVD being listed and its items' records, row for row with the DVD items.
  TDvdTitles dvd;
  // A listed DVD item as the queue's next item, unchecked until the view's
  // marks are given.
  void AppendDvdItem(int index, const TListedItem& listed);
  // Lists a DVD source (an .ifo file) into the queue in the view given, or
  // lists every source again in another view: each item becomes the next
  // item as it comes, listed is told its row (the window paints it), and
  // cancelled stops the listing.
  struct TDvdListing {
    std::function<void(int row)> listed;
    std::function<bool()> cancelled;
  };
  void ListDvdSource(const std::string& path, bool title_view, const TDvdListing& listing);
  void RelistDvd(bool title_view, const TDvdListing& listing);
  // Adds the files in order, probed up to the cores at a time; go_on is
  // asked before each and stops the adding when it answers false. A file
  // that cannot be read as a video is left out and returned, with why; with
  // keep_unreadable it becomes an item that fails in its turn instead.
  std::vector<TNotAdded> AddFiles(const std::vector<std::string>& files,
                                  const std::function<bool()>& go_on, bool keep_unreadable = false);
  // Ends the adding under way (the window closes).
  void EndAdding();
  TProbePool& ProbePool() { return *probe_pool_; }
  bool Adding() const { return adding_ > 0; }

  // --- What the jobs are made of ---
  // The job every item's job starts from (encoder, its folder, the
  // profile's options); afterwards the job last started.
  intputrec job;
  // The profile and its choices for an item's job, and the folder its
  // output goes to (asked as each job starts).
  std::function<TJobChoices(const TQueueItem&)> choices;
  std::function<std::string()> output_folder;
  // DVD jobs show activity before their encoder tells a time.
  bool creep = false;
  // Every finished output keeps its job's key (names/job_record.h), and an
  // item whose job already made its output, found among the names its
  // output could have, ends as Finished with done_before set instead of
  // converting again: a scheduler's task run twice makes one file. The
  // batch's; the window converts again on each Convert.
  bool skip_done = false;
  // A missing part (the encoder, ffmpeg) is told once per queue; without
  // this, it is told on each failed item's details only.
  std::function<void(const std::string& message)> report_missing;

  // --- Running ---
  // Jobs at once is the most encodes under way: a long file job that
  // starts when no item waits takes the free slots too, for its segments
  // side by side, and holds them until it ends.
  void SetJobsAtOnce(int jobs) { jobs_at_once_ = std::max(1, jobs); }
  int JobsAtOnce() const { return jobs_at_once_; }
  // The stall limit of every slot's runner.
  void SetStallLimit(int ms) { slots_.front()->runner->SetStallLimit(ms); }
  int StallLimit() const { return slots_.front()->runner->StallLimit(); }
  // The first slot's runner: the one that probes single files, and the
  // one whose last command line tells what ran.
  TEncoderRunner& Runner() { return *slots_.front()->runner; }
  const std::vector<std::unique_ptr<TQueueSlot>>& Slots() const { return slots_; }

  // Converts every checked item from the first, up to jobs at once.
  void Start();
  // While more items are coming (the batch reads and converts together),
  // a queue with none left waits for them instead of ending.
  void SetMoreComing(bool more);
  // Every job under way ends; its item shows "Stop" at once.
  void Stop();
  bool Converting() const { return converting_; }
  // A job is under way, or a stopped one is still ending.
  bool JobsRunning() const;
  // The item the last job started.
  int CurrentRow() const { return current_row_; }
  void SetCurrentRow(int row) { current_row_ = row; }
  // The first slot's job has come this far: its item, or the item the last
  // job started when the slot is free, shows it.
  void ShowProgress(int points);

  TQueueProgress& Progress() { return progress_; }
  const TQueueProgress& Progress() const { return progress_; }
  QTimer& CreepTimer() { return creep_timer_; }
  int ConvertedCount() const { return converted_; }
  int FailedCount() const { return failed_; }
  const std::string& LastFailure() const { return last_failure_; }

 private:
  TQueueSlot& AddSlot();
  void FillSlots();
  bool StartNext(TQueueSlot& slot);
  void Launch(TQueueSlot& slot, bool prepared, const std::string& reason);
  // Ends the slot's item on the output an earlier run of its job made.
  void LaunchDone(TQueueSlot& slot, const std::string& output);
  TTakenNames PlannedOutputs(const TQueueSlot& except) const;
  int SpareWorkers(const TQueueSlot& slot) const;
  void SlotProgress(TQueueSlot& slot, int points);
  void RowProgress(TQueueSlot& slot, int row, int points);
  void SlotTimeDone(TQueueSlot& slot, int64_t seconds);
  void SlotFinished(TQueueSlot& slot, const TJobOutcome& outcome);
  void EndCreep(TQueueSlot& slot);
  void CreepTick();
  void EndQueue(bool ran_to_end);
  void Missing(const std::string& message);
  template <typename F>
  void Tell(F f) {
    for (IQueueListener* listener : listeners_) f(*listener);
  }

  std::vector<TQueueItem> items_;
  std::vector<IQueueListener*> listeners_;
  std::unique_ptr<TProbePool> probe_pool_;
  int adding_ = 0;
  int jobs_at_once_ = 1;
  bool converting_ = false;
  bool closing_ = false;
  bool more_coming_ = false;
  int next_row_ = 0;
  int current_row_ = 0;
  int converted_ = 0;
  int failed_ = 0;
  std::string last_failure_;
  std::set<std::string> reported_;  // missing parts told during this queue
  TQueueProgress progress_{SteadySeconds};
  QTimer creep_timer_;
  std::vector<std::unique_ptr<TQueueSlot>> slots_;  // last: its runners go first
};

// "07.05%" for 705 points.
std::string ProgressText(int points);

}  // namespace fp
