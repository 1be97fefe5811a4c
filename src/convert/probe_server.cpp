#include "convert/probe_server.h"

#include <algorithm>

#include "convert/encoder_output.h"
#include "convert/encoder_runner.h"
#include "platform/process.h"
#include "platform/tthread.h"

namespace fp {

namespace {

constexpr size_t kReadSize = 4096;

}  // namespace

// Reads the process's answers, each ended by a zero byte, for as long as it
// lives, and hands each to the UI thread; then what it said after its last
// answer, once it has ended.
class TProbeServer::TAnswerReader : public TThread {
 public:
  TAnswerReader(TProcess& process, std::function<void(std::string&)> on_answer,
                std::function<void(std::string&)> on_end)
      : process_(process), on_answer_(std::move(on_answer)), on_end_(std::move(on_end)) {}
  ~TAnswerReader() override { WaitFor(); }

 protected:
  void Execute() override {
    std::string pending;
    std::string buffer(kReadSize, '\0');
    for (;;) {
      const long n = process_.ReadOutput(buffer.data(), buffer.size());
      if (n <= 0) break;
      pending.append(buffer.data(), static_cast<size_t>(n));
      for (size_t zero; (zero = pending.find('\0')) != std::string::npos;) {
        std::string answer = pending.substr(0, zero);
        pending.erase(0, zero + 1);
        Synchronize([&] { on_answer_(answer); });
      }
    }
    process_.Wait();
    Synchronize([&] { on_end_(pending); });
  }

 private:
  TProcess& process_;
  std::function<void(std::string&)> on_answer_;
  std::function<void(std::string&)> on_end_;
};

struct TProbeServer::TRun {
  TProcess process;
  std::unique_ptr<TAnswerReader> reader;
  std::string encoder_path;
  std::string work_dir;
  bool ended = false;  // its reader has handed over its last text
};

TProbeServer::TProbeServer(std::function<void(const std::string&)> report_missing)
    : report_missing_(std::move(report_missing)), deadline_ms_(TEncoderRunner::kProbeDeadlineMs) {}

TProbeServer::~TProbeServer() {
  Close();
  // Nobody is left to wait for one that does not go by itself.
  for (const auto& run : retired_)
    if (!run->ended) run->process.Terminate();
  PumpEventsUntil(
      [this] {
        return !run_ && std::all_of(retired_.begin(), retired_.end(),
                                    [](const auto& run) { return run->ended; });
      },
      -1);
  retired_.clear();
}

bool TProbeServer::StartRun(const std::string& encoder_path, const std::string& work_dir) {
  ++starts_;
  auto run = std::make_unique<TRun>();
  run->encoder_path = encoder_path;
  run->work_dir = work_dir;
  if (!run->process.Start({encoder_path, "--probe-each"}, work_dir)) {
    outcome_.start_error = run->process.StartError();
    if (report_missing_) report_missing_(CannotStart(encoder_path, outcome_.start_error));
    return false;
  }
  TRun* const key = run.get();
  run->reader = std::make_unique<TAnswerReader>(
      run->process, [this, key](std::string& text) { OnAnswer(key, text); },
      [this, key](std::string& rest) { OnEnded(key, rest); });
  run_ = std::move(run);
  run_->reader->Start();
  return true;
}

void TProbeServer::Retire() {
  if (run_) retired_.push_back(std::move(run_));
  std::erase_if(retired_, [](const auto& run) { return run->ended && run->reader->Finished(); });
}

void TProbeServer::Probe(const std::string& path, const std::string& encoder_path,
                         const std::string& work_dir) {
  // One file at a time: the process answers in the order it was asked.
  PumpEventsUntil([this] { return !probing.load(); }, -1);
  probe = TProbeResults{};
  outcome_ = TProbeOutcome{};
  started_ = std::chrono::steady_clock::now();
  if (run_ && (run_->encoder_path != encoder_path || run_->work_dir != work_dir)) Close();
  if (run_ && run_->process.Exited()) Retire();
  std::string request = path;
  request.push_back('\0');
  for (int attempt = 1;; ++attempt) {
    if (!run_ && !StartRun(encoder_path, work_dir)) return;
    outcome_.started = true;
    probing = true;
    // One that has gone while it waited (killed, say) cannot take the file:
    // a new one does. Should that one refuse it too, its end fails the file.
    if (run_->process.WriteInput(request.data(), request.size()) || attempt == 2) return;
    probing = false;
    run_->process.Terminate();
    Retire();
  }
}

void TProbeServer::TakeText(std::string& text) {
  const std::string before = text;
  ScanProbeText(text, probe);
  // What the scan consumed is the probe's output.
  outcome_.output += before.substr(0, before.size() - text.size());
}

void TProbeServer::OnAnswer(TRun* run, std::string& text) {
  if (run != run_.get() || !probing.load() || outcome_.timed_out) return;
  TakeText(text);
  probing = false;
}

void TProbeServer::OnEnded(TRun* run, std::string& rest) {
  run->ended = true;
  if (run != run_.get()) return;
  // It ended while reading a file (a crash, or the deadline): that file
  // fails with what was said of it, and the next one starts another.
  Retire();
  if (!probing.load()) return;
  TakeText(rest);
  probing = false;
}

int TProbeServer::ProbeTimeLeft() const {
  if (!probing.load() || outcome_.timed_out) return -1;
  return ProbeMillisecondsLeft(started_, deadline_ms_);
}

void TProbeServer::EndProbeIfOverdue() {
  if (ProbeTimeLeft() != 0) return;
  outcome_.timed_out = true;
  EndProbe();
}

void TProbeServer::EndProbe() {
  if (!run_) return;
  run_->process.Terminate();
  // Idle, nobody waits for its end: the next file starts another at once.
  if (!probing.load()) Retire();
}

void TProbeServer::Close() {
  if (!run_) return;
  // One that still reads a file is ended; its end tells that file's fate.
  if (probing.load()) return EndProbe();
  run_->process.CloseInput();
  Retire();
}

}  // namespace fp
