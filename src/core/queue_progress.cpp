/*
 * Tracks how far a running queue has come, in source seconds, and turns that into clock, title and
 * tooltip text. Start sizes parallel per-row arrays (source seconds, whether counted, seconds
 * done, start time, ended) from the items, and AddRow extends them for items appended mid-run.
 * RowStarted, RowProgress and RowEnded then update one row each. Totals, fraction, position and
 * speeds sum only rows flagged as converted. The clock is the function given at construction, so
 * speeds follow whatever time source the caller passes.
 */
#include "core/queue_progress.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace fp {

namespace {

// Before this much of the clock and of the source has passed, a speed says
// more about start-up than about the job.
constexpr double kSettleClock = 3;
constexpr double kSettleSource = 1;

}  // namespace

TQueueProgress::TQueueProgress(std::function<double()> now) : now_(std::move(now)) {}

void TQueueProgress::Start(const std::vector<int>& seconds, const std::vector<bool>& converted) {
  seconds_ = seconds;
  converted_ = converted;
  // A shorter flag list is padded with false, so extra rows are not counted and every array keeps
  // the length of seconds_.
  converted_.resize(seconds_.size(), false);
  done_.assign(seconds_.size(), 0);
  row_started_.assign(seconds_.size(), -1);
  ended_.assign(seconds_.size(), false);
  started_ = now_();
  running_ = true;
}

void TQueueProgress::AddRow(int seconds, bool converted) {
  seconds_.push_back(seconds);
  converted_.push_back(converted);
  done_.push_back(0);
  row_started_.push_back(-1);
  ended_.push_back(false);
}

void TQueueProgress::RowStarted(int row) {
  if (row >= 0 && row < static_cast<int>(row_started_.size())) row_started_[row] = now_();
}

void TQueueProgress::RowProgress(int row, double done) {
  if (row < 0 || row >= static_cast<int>(done_.size())) return;
  // A negative duration (unknown) caps the row at 0, so it adds nothing to the totals; with 90
  // seconds, a report of 95 stores 90.
  done_[row] = std::clamp(done, 0.0, static_cast<double>(std::max(seconds_[row], 0)));
}

void TQueueProgress::RowEnded(int row) {
  // A row that ended counts as done, whatever its last progress said.
  if (row < 0 || row >= static_cast<int>(done_.size())) return;
  // Clearing the start time stops RowSpeed for this row; ended_ keeps it counted in Position.
  done_[row] = std::max(seconds_[row], 0);
  row_started_[row] = -1;
  ended_[row] = true;
}

double TQueueProgress::TotalSeconds() const {
  double total = 0;
  for (size_t i = 0; i < seconds_.size(); ++i)
    if (converted_[i]) total += std::max(seconds_[i], 0);
  return total;
}

double TQueueProgress::DoneSeconds() const {
  double done = 0;
  for (size_t i = 0; i < done_.size(); ++i)
    if (converted_[i]) done += done_[i];
  return done;
}

double TQueueProgress::Fraction() const {
  const double total = TotalSeconds();
  // An empty queue, or one with only unknown durations, gives 0 instead of dividing by zero.
  return total > 0 ? std::min(DoneSeconds() / total, 1.0) : 0;
}

int TQueueProgress::Position() const {
  int position = 0;
  for (size_t i = 0; i < converted_.size(); ++i)
    position += converted_[i] && (ended_[i] || row_started_[i] >= 0);
  return position;
}

int TQueueProgress::Count() const {
  return static_cast<int>(std::count(converted_.begin(), converted_.end(), true));
}

std::optional<double> TQueueProgress::Speed() const {
  const double clock = now_() - started_;
  const double done = DoneSeconds();
  // Both thresholds must pass; 2 seconds after Start there is no speed yet, whatever was done.
  if (clock < kSettleClock || done < kSettleSource) return std::nullopt;
  return done / clock;
}

std::optional<double> TQueueProgress::SecondsLeft() const {
  const std::optional<double> speed = Speed();
  if (!speed) return std::nullopt;
  // Example: total 600, done 120 after 60 seconds gives speed 2.0 and 240 seconds left.
  return (TotalSeconds() - DoneSeconds()) / *speed;
}

std::optional<double> TQueueProgress::RowSpeed(int row) const {
  if (row < 0 || row >= static_cast<int>(done_.size()) || row_started_[row] < 0)
    return std::nullopt;
  const double clock = now_() - row_started_[row];
  if (clock < kSettleClock || done_[row] < kSettleSource) return std::nullopt;
  return done_[row] / clock;
}

std::optional<double> TQueueProgress::RowSecondsLeft(int row) const {
  const std::optional<double> speed = RowSpeed(row);
  if (!speed) return std::nullopt;
  return (std::max(seconds_[row], 0) - done_[row]) / *speed;
}

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string ClockText(double seconds) {
  // Negative times show as 0; 3725 gives "1:02:05" and 65 gives "1:05".
  const long long whole = std::llround(std::max(seconds, 0.0));
  char text[32];
  if (whole >= 3600)
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole % 3600 / 60,
                  whole % 60);
  else
    std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
  return text;
}

std::string TimeDoneText(double seconds) {
  return ClockText(seconds) + " done";
}

std::string QueueTitle(const std::string& name, const TQueueProgress& progress) {
  std::string title =
      name + " - " + std::to_string(static_cast<int>(std::floor(progress.Fraction() * 100))) +
      "% - " + std::to_string(progress.Position()) + " of " + std::to_string(progress.Count());
  if (const std::optional<double> left = progress.SecondsLeft())
    title += " - " + ClockText(*left) + " left";
  return title;
}

std::string RowProgressTip(const TQueueProgress& progress, int row) {
  const std::optional<double> speed = progress.RowSpeed(row);
  const std::optional<double> left = progress.RowSecondsLeft(row);
  if (!speed || !left) return {};
  char text[64];
  std::snprintf(text, sizeof text, "%.1fx, %s left", *speed, ClockText(*left).c_str());
  return text;
}

}  // namespace fp
