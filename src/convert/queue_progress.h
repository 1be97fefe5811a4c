// How far a whole queue has come and how long it has left: each row weighted
// by its duration, the time left from the speed measured so far.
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
  void RowStarted(int row);
  // The row has converted this many seconds of its source.
  void RowProgress(int row, double done);
  void RowEnded(int row);
  bool Running() const { return running_; }
  void Stop() { running_ = false; }

  // 0..1 of the whole queue.
  double Fraction() const;
  // The running row's place among the rows converted (from 1), and their number.
  int Position() const;
  int Count() const;
  // Seconds left for the queue and for the running row, once the speed has
  // settled; its source seconds per second of the clock.
  std::optional<double> SecondsLeft() const;
  std::optional<double> RowSecondsLeft() const;
  std::optional<double> RowSpeed() const;

 private:
  double DoneSeconds() const;
  double TotalSeconds() const;
  std::optional<double> Speed() const;

  std::function<double()> now_;
  std::vector<int> seconds_;
  std::vector<bool> converted_;
  std::vector<double> done_;
  int row_ = -1;
  double started_ = 0;      // the queue's start
  double row_started_ = 0;  // the running row's start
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
// "2.3x, 0:12 left" for the running row, "" until known.
std::string RowProgressTip(const TQueueProgress& progress);

}  // namespace fp
