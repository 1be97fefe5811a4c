#include "convert/probe_pool.h"

#include <algorithm>
#include <deque>
#include <optional>

#include "platform/tthread.h"

namespace fp {

namespace {

// Results held ahead of the next file to take, at most: a file whose probe
// runs to its deadline holds back only this many of the files after it.
constexpr int kDefaultLookahead = 64;

}  // namespace

TProbePool::TProbePool(int at_once, std::function<void(const std::string&)> report_missing)
    : report_missing_(std::move(report_missing)) {
  SetSlots(at_once);
}

void TProbePool::SetSlots(int at_once) {
  if (running_) return;
  at_once = std::max(1, at_once);
  while (Slots() > at_once) {
    gone_starts_ += slots_.back().server->Starts();
    slots_.pop_back();
  }
  while (Slots() < at_once) {
    TSlot& slot = slots_.emplace_back();
    slot.server =
        std::make_unique<TProbeServer>([this](const std::string& message) { Report(message); });
    slot.server->SetProbeDeadline(probe_deadline_ms_);
  }
}

TProbePool::~TProbePool() {
  End();
}

void TProbePool::Report(const std::string& message) {
  if (report_missing_ && reported_.insert(message).second) report_missing_(message);
}

void TProbePool::ForgetReports() {
  reported_.clear();
}

int TProbePool::ProcessStarts() const {
  int starts = gone_starts_;
  for (const TSlot& slot : slots_) starts += slot.server->Starts();
  return starts;
}

int TProbePool::Busy() const {
  return static_cast<int>(std::count_if(slots_.begin(), slots_.end(),
                                        [](const TSlot& slot) { return slot.index >= 0; }));
}

int TProbePool::Lookahead() const {
  return std::max(lookahead_ > 0 ? lookahead_ : kDefaultLookahead, Slots());
}

void TProbePool::SetProbeDeadline(int ms) {
  probe_deadline_ms_ = ms;
  for (TSlot& slot : slots_) slot.server->SetProbeDeadline(ms);
}

void TProbePool::End() {
  ending_ = true;
  for (TSlot& slot : slots_)
    if (slot.index >= 0) slot.server->EndProbe();
}

void TProbePool::WaitForAny() {
  int wait = -1;  // until a completion, when every deadline has been dealt with
  for (const TSlot& slot : slots_) {
    if (slot.index < 0) continue;
    const int left = slot.server->ProbeTimeLeft();
    if (left >= 0) wait = wait < 0 ? left : std::min(wait, left);
  }
  PumpEventsUntil(
      [this] {
        return ending_ || std::any_of(slots_.begin(), slots_.end(), [](const TSlot& slot) {
                 return slot.index >= 0 && !slot.server->probing.load();
               });
      },
      wait);
  for (TSlot& slot : slots_)
    if (slot.index >= 0) slot.server->EndProbeIfOverdue();
}

void TProbePool::ProbeEach(const std::vector<std::string>& paths, const std::string& encoder_path,
                           const std::string& work_dir, const std::function<bool(TProbed&)>& take) {
  if (running_) return;
  running_ = true;
  ending_ = false;
  // held[i] is the result of file next + i, once its probe has ended.
  std::deque<std::optional<TProbed>> held;
  size_t next = 0, started = 0;
  while (next < paths.size() && !ending_) {
    for (TSlot& slot : slots_) {
      if (slot.index < 0 || slot.server->probing.load()) continue;
      held[slot.index - next] =
          TProbed{paths[slot.index], slot.server->probe, slot.server->LastProbe()};
      slot.index = -1;
    }
    // The freed slots go on at once, before the result is taken.
    for (TSlot& slot : slots_) {
      if (slot.index >= 0) continue;
      if (started == paths.size() || started - next >= static_cast<size_t>(Lookahead())) break;
      slot.index = static_cast<long>(started);
      held.emplace_back();
      slot.server->Probe(paths[started], encoder_path, work_dir);
      ++started;
    }
    if (!held.front()) {
      WaitForAny();
      continue;
    }
    TProbed result = std::move(*held.front());
    held.pop_front();
    ++next;
    if (!take(result)) ending_ = true;
  }
  // Stopped short: what still runs is ended, and nothing is left behind.
  End();
  PumpEventsUntil(
      [this] {
        return std::none_of(slots_.begin(), slots_.end(),
                            [](const TSlot& slot) { return slot.server->probing.load(); });
      },
      -1);
  for (TSlot& slot : slots_) {
    slot.index = -1;
    slot.server->Close();
  }
  running_ = false;
  ending_ = false;
}

}  // namespace fp
