// The queue's journal: the window's list as it stands, rewritten whole (and
// atomically) as it changes, so that a window that ended without Exit (a
// crash, a kill, a power cut, a logout) finds its list again.
#pragma once

#include <QTimer>
#include <chrono>
#include <string>
#include <vector>

#include "core/queue.h"

namespace fp {

// A DVD's part of the list: its sources are listed again on restore, in
// the view it was shown in; each item's choices are positions in its lists.
struct TJournalDvd {
  std::vector<std::string> sources;
  bool title_view = true;
};

struct TJournalState {
  std::vector<TQueueItem> items;
  // DVD items only: each item's audio, subtitle and angle positions.
  struct TDvdChoice {
    int audio = 0;
    int subtitle = 0;
    int angle = 0;
  };
  std::vector<TDvdChoice> dvd_choices;
  TJournalDvd dvd;
};

// The list as the journal keeps it, and back. Read gives false for a text
// that is not a journal.
std::string JournalText(const TQueue& queue, const TJournalDvd& dvd);
bool ReadJournalText(const std::string& text, TJournalState& state);

class TJournal : public IQueueListener {
 public:
  // The journal of an edition: the state folder's "queue-<edition>.json".
  static std::string PathFor(const std::string& edition);

  // dvd_view tells the DVD's current view when the list is written.
  TJournal(TQueue& queue, std::string path, std::function<bool()> title_view);
  ~TJournal() override;
  TJournal(const TJournal&) = delete;
  TJournal& operator=(const TJournal&) = delete;

  // Takes the journal for this window; false when another window of the
  // edition holds it (this one then keeps none).
  bool Take();
  bool Taken() const { return lock_fd_ >= 0; }
  // The list a window that ended without Exit left; false when there is none.
  bool ReadLeft(TJournalState& state) const;
  // The list is written at once, or (Schedule) once the current event is
  // done; while files are added, at most every quarter of a second.
  void Write();
  void Schedule();
  // Exit or Clear: the list ends, and so does its journal.
  void End();
  // A failed write is told once per window.
  std::function<void(const std::string& why)> write_failed;

  void ItemsInserted(int, int) override { Schedule(); }
  void ItemsRemoved(int, int) override { Schedule(); }
  void ItemChanged(int) override { Schedule(); }
  void ItemStarted(int, const TQueueSlot&) override { Schedule(); }
  void ItemEnded(int, const TQueueSlot&) override { Schedule(); }

 private:
  TQueue& queue_;
  const std::string path_;
  std::function<bool()> title_view_;
  void WriteWhenDue();

  QTimer timer_;
  std::chrono::steady_clock::time_point written_;
  int lock_fd_ = -1;
  bool told_ = false;
};

}  // namespace fp
