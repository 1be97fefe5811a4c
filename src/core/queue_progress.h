// How far a whole queue has come and how long it has left: each row weighted
// by its duration, the time left from the speed measured so far. Several rows
// may run at once.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace fp {

class TQueueProgress {
 public:
  // now() gives seconds on a steady clock; tests pass their own.
  explicit TQueueProgress(std::function<double()> now);
  void SetClock(std::function<double()> now) { now_ = std::move(now); }

  // A queue of rows with these durations (seconds); rows not converted
  // (unchecked DVD items) count for nothing.
  void Start(const std::vector<int>& seconds, const std::vector<bool>& converted);
  // A row that joins the queue while it runs (the batch converts as it reads).
  void AddRow(int seconds, bool converted);
  void RowStarted(int row);
  // The row has converted this many seconds of its source.
  void RowProgress(int row, double done);
  void RowEnded(int row);
  bool Running() const { return running_; }
  void Stop() { running_ = false; }

  // 0..1 of the whole queue.
  double Fraction() const;
  // How many of the rows converted have been reached (ended or running),
  // and their number: one row at a time, the running row's place from 1.
  int Position() const;
  int Count() const;
  // Seconds left for the queue and for a running row, once the speed has
  // settled; the row's source seconds per second of the clock.
  std::optional<double> SecondsLeft() const;
  std::optional<double> RowSecondsLeft(int row) const;
  std::optional<double> RowSpeed(int row) const;

 private:
  double DoneSeconds() const;
  double TotalSeconds() const;
  std::optional<double> Speed() const;

  std::function<double()> now_;
  std::vector<int> seconds_;
  std::vector<bool> converted_;
  std::vector<double> done_;
  std::vector<double> row_started_;  // each running row's start, -1 when not running
  std::vector<bool> ended_;
  double started_ = 0;  // the queue's start
  bool running_ = false;
};

// Seconds of the system's steady clock.
double SteadySeconds();

// "4:10", "1:02:03".
std::string ClockText(double seconds);
// "4:10 done": how far a source of unknown duration has come.
std::string TimeDoneText(double seconds);
// "framepress - 42% - 3 of 7 - 4:10 left", without the time left until it
// is known.
std::string QueueTitle(const std::string& name, const TQueueProgress& progress);
// "2.3x, 0:12 left" for a running row, "" until known.
std::string RowProgressTip(const TQueueProgress& progress, int row);

}  // namespace fp
