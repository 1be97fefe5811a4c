#include "convert/encoder_runner.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "convert/command_line.h"
#include "names/host_mark.h"
#include "names/temporary_name.h"
#include "platform/muldiv.h"

namespace fp {

namespace {

constexpr size_t kJobReadSize = 256;     // small reads: progress shows at once
constexpr size_t kProbeReadSize = 2048;  // the probe only needs the banner
constexpr size_t kTailLines = 20;
// Output still held open by a grandchild must not hold up the completion.
constexpr auto kDrainLimit = std::chrono::seconds(1);

// Reads the child's output and hands each chunk to the UI thread.
class TReader : public TThread {
 public:
  TReader(TProcess& process, size_t read_size, std::function<void(std::string&)> on_text)
      : process_(process), read_size_(read_size), on_text_(std::move(on_text)) {}
  ~TReader() override { WaitFor(); }

 protected:
  void Execute() override {
    pending_.clear();
    std::string buffer(read_size_, '\0');
    for (;;) {
      const long n = process_.ReadOutput(buffer.data(), buffer.size());
      if (n <= 0) break;
      // Text ends at a zero byte, as the console text always did.
      const void* zero = std::memchr(buffer.data(), 0, n);
      pending_.append(buffer.data(), zero ? static_cast<const char*>(zero) - buffer.data()
                                          : static_cast<size_t>(n));
      Synchronize([this] { on_text_(pending_); });
    }
  }

 private:
  TProcess& process_;
  size_t read_size_;
  std::function<void(std::string&)> on_text_;
  std::string pending_;
};

// Waits for the child, lets the reader drain, then runs the completion.
class TWaiter : public TThread {
 public:
  TWaiter(TProcess& process, TReader& reader, std::function<void(int)> on_end)
      : process_(process), reader_(reader), on_end_(std::move(on_end)) {}
  ~TWaiter() override { WaitFor(); }

 protected:
  void Execute() override {
    const int status = process_.Wait();
    const auto deadline = std::chrono::steady_clock::now() + kDrainLimit;
    while (!reader_.Finished() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    process_.CancelRead();
    while (!reader_.Finished()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    Synchronize([this, status] { on_end_(status); });
    AfterCompletion();
  }
  virtual void AfterCompletion() {}

 private:
  TProcess& process_;
  TReader& reader_;
  std::function<void(int)> on_end_;
};

// Where register.dat of process pid writes output's file until it is done.
std::string EncoderTemporaryPath(pid_t pid, const std::string& output,
                                 const std::string& work_dir) {
  // The output as register.dat sees it from the folder it runs in.
  std::string path = output;
  if (!path.empty() && path.front() != '/' && !work_dir.empty())
    path = work_dir + (work_dir.back() == '/' ? "" : "/") + path;
  return names::TemporaryNameFor(path, names::HostMark(), pid,
                                 names::NameMax(names::SplitOutputName(path).dir));
}

// An encoder killed outright cannot clean up: what it started goes, and so
// does its half-written file.
void CleanUpAfterKilledEncoder(pid_t pid, const std::string& output, const std::string& work_dir) {
  if (pid <= 0) return;
  kill(-pid, SIGKILL);  // its group outlives it while an ffmpeg of it runs
  if (output.empty()) return;
  const std::string temp = EncoderTemporaryPath(pid, output, work_dir);
  struct stat st;
  if (lstat(temp.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == getuid())
    unlink(temp.c_str());
}

// The bytes written so far, in the hidden file and under the output's name.
long long WrittenBytes(pid_t pid, const std::string& output, const std::string& work_dir) {
  long long bytes = 0;
  struct stat st;
  for (const std::string& path : {EncoderTemporaryPath(pid, output, work_dir), output})
    if (!path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) bytes += st.st_size;
  return bytes;
}

}  // namespace

std::string CannotStart(const std::string& encoder_path, const std::string& error) {
  return "The encoder program could not be started: " + encoder_path + ": " + error;
}

int StallLimitMs(const char* seconds_text) {
  if (!seconds_text || !*seconds_text) return TEncoderRunner::kStallLimitMs;
  char* end = nullptr;
  const double seconds = std::strtod(seconds_text, &end);
  if (*end != '\0' || !(seconds > 0)) return TEncoderRunner::kStallLimitMs;
  // Under a second every job would be ended between two progress reports.
  constexpr double kShortest = 1, kLongest = 86400;
  return static_cast<int>(std::clamp(seconds, kShortest, kLongest) * 1000);
}

// The thread classes of a job and of a probe.
class TProcessor : public TReader {
  using TReader::TReader;
};
class TtimeProcessor : public TReader {
  using TReader::TReader;
};
class TClientWaitThread : public TWaiter {
  using TWaiter::TWaiter;
};
class TtimeClientWaitThread : public TWaiter {
 public:
  TtimeClientWaitThread(TProcess& process, TReader& reader, std::function<void(int)> on_end,
                        std::atomic<bool>& probing)
      : TWaiter(process, reader, std::move(on_end)), probing_(probing) {}

 protected:
  // The one value a worker writes: the UI thread polls it.
  void AfterCompletion() override { probing_ = false; }

 private:
  std::atomic<bool>& probing_;
};

struct TEncoderRunner::TJobRun {
  TProcess process;
  std::unique_ptr<TProcessor> reader;
  std::unique_ptr<TClientWaitThread> waiter;
  bool Done() const { return reader->Finished() && waiter->Finished(); }
};

struct TEncoderRunner::TProbeRun {
  TProcess process;
  std::unique_ptr<TtimeProcessor> reader;
  std::unique_ptr<TtimeClientWaitThread> waiter;
  bool Done() const { return reader->Finished() && waiter->Finished(); }
};

TEncoderRunner::TEncoderRunner(TRunnerHooks hooks)
    : hooks_(std::move(hooks)),
      stall_limit_ms_(StallLimitMs(std::getenv("FRAMEPRESS_STALL_SECONDS"))) {}

TEncoderRunner::~TEncoderRunner() {
  closing_ = true;
  TerminateJob();
  EndProbe();
  PumpEventsUntil([this] { return !job_ && !probe_run_ && failed_starts_ == 0; }, -1);
  retired_jobs_.clear();
  retired_probes_.clear();
}

void TEncoderRunner::Report(const std::string& message) {
  if (closing_ || !hooks_.ReportMissing || !reported_.insert(message).second) return;
  hooks_.ReportMissing(message);
}

void TEncoderRunner::ReapRetired() {
  std::erase_if(retired_jobs_, [](const auto& run) { return run->Done(); });
  std::erase_if(retired_probes_, [](const auto& run) { return run->Done(); });
}

void TEncoderRunner::StartEncoder(const intputrec& job) {
  ReapRetired();
  command_line_ = JobCommandLine(job);
  total_seconds_ = job.total_seconds;
  output_ = job.output;
  work_dir_ = job.work_dir;
  tail_.clear();
  log_.Clear();
  // What the preparation has to tell heads the job's log.
  if (!job.output_note.empty()) log_.Append(job.output_note + "\n");

  auto run = std::make_unique<TJobRun>();
  if (!run->process.Start(JobArguments(job), job.work_dir)) {
    TJobOutcome outcome;
    outcome.start_error = run->process.StartError();
    Report(CannotStart(job.encoder_path, outcome.start_error));
    // The completion never runs inside the call that started the job.
    ++failed_starts_;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [this, outcome] {
          --failed_starts_;
          if (closing_) return;
          if (hooks_.StopCreep) hooks_.StopCreep();
          if (hooks_.ShowProgress) hooks_.ShowProgress(0);
          if (hooks_.JobFinished) hooks_.JobFinished(outcome);
        },
        Qt::QueuedConnection);
    return;
  }
  run->reader = std::make_unique<TProcessor>(run->process, kJobReadSize,
                                             [this](std::string& text) { OnJobText(text); });
  run->waiter = std::make_unique<TClientWaitThread>(run->process, *run->reader,
                                                    [this](int status) { OnJobEnded(status); });
  job_ = std::move(run);
  job_->waiter->Start();
  job_->reader->Start();
  // The watch: a hung encoder (or an ffmpeg hung under it) would hold the
  // queue for ever.
  stalled_ = false;
  last_progress_.clear();
  output_bytes_ = -1;
  JobMoved();
  if (!watch_) {
    watch_ = std::make_unique<QTimer>();
    QObject::connect(watch_.get(), &QTimer::timeout, [this] { WatchJob(); });
  }
  watch_->start(std::clamp(stall_limit_ms_ / 8, 20, 1000));
}

void TEncoderRunner::WatchJob() {
  if (!job_ || stalled_) return;
  const long long bytes = WrittenBytes(job_->process.Pid(), output_, work_dir_);
  if (bytes != output_bytes_) {
    output_bytes_ = bytes;
    JobMoved();
  }
  const auto still = std::chrono::steady_clock::now() - last_move_;
  if (still < std::chrono::milliseconds(stall_limit_ms_)) return;
  stalled_ = true;
  job_->process.Terminate();
}

void TEncoderRunner::TerminateJob() {
  if (job_) job_->process.Terminate();
}

void TEncoderRunner::OnJobText(std::string& pending) {
  // What the scan consumes is the log's, whole lines at a time.
  const std::string before = pending;
  // A progress line that differs from the last is the job moving on.
  for (size_t start = 0, end; (end = before.find_first_of("\r\n", start)) != std::string::npos;
       start = end + 1) {
    const std::string_view line = std::string_view(before).substr(start, end - start);
    if (line.find("time=") == std::string_view::npos || line == last_progress_) continue;
    last_progress_ = line;
    JobMoved();
  }
  ScanJobText(
      pending,
      [this](int64_t seconds) {
        if (closing_) return;
        if (hooks_.StopCreep) hooks_.StopCreep();
        if (total_seconds_ <= 0 && hooks_.ShowTimeDone) return hooks_.ShowTimeDone(seconds);
        const int base = hooks_.ProgressBase ? hooks_.ProgressBase() : 0;
        const int points = MulDiv(static_cast<int>(seconds), 10000 - base, total_seconds_);
        if (hooks_.ShowProgress) hooks_.ShowProgress(points);
      },
      tail_, kTailLines);
  if (pending.size() < before.size())
    log_.Append(std::string_view(before).substr(0, before.size() - pending.size()));
}

void TEncoderRunner::OnJobEnded(int status) {
  if (watch_) watch_->stop();
  if (WIFSIGNALED(status)) CleanUpAfterKilledEncoder(job_->process.Pid(), output_, work_dir_);
  // Forget the process; its threads end by themselves once this returns.
  retired_jobs_.push_back(std::move(job_));
  TJobOutcome outcome;
  outcome.started = true;
  outcome.exited = WIFEXITED(status);
  outcome.exit_status = outcome.exited ? WEXITSTATUS(status) : -1;
  outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  outcome.stalled = stalled_;
  outcome.last_lines.assign(tail_.begin(), tail_.end());
  outcome.log = log_.Text();
  if (closing_) return;
  if (outcome.exited && outcome.exit_status == kEncoderMissingPart && !tail_.empty())
    Report(tail_.back());
  if (hooks_.StopCreep) hooks_.StopCreep();
  if (hooks_.ShowProgress) hooks_.ShowProgress(0);
  if (hooks_.JobFinished) hooks_.JobFinished(outcome);
}

void TEncoderRunner::ProbeMedia(const std::string& path, const std::string& encoder_path,
                                const std::string& work_dir) {
  WaitForProbe();
  ReapRetired();
  probe_command_line_ = ProbeCommandLine(encoder_path, path);
  probe = TProbeResults{};
  probe_outcome_ = TProbeOutcome{};
  probe_started_ = std::chrono::steady_clock::now();
  probing = true;
  auto run = std::make_unique<TProbeRun>();
  if (!run->process.Start(ProbeArguments(encoder_path, path), work_dir)) {
    probe_outcome_.start_error = run->process.StartError();
    Report(CannotStart(encoder_path, probe_outcome_.start_error));
    probing = false;
    return;
  }
  probe_outcome_.started = true;
  run->reader = std::make_unique<TtimeProcessor>(run->process, kProbeReadSize,
                                                 [this](std::string& text) { OnProbeText(text); });
  run->waiter = std::make_unique<TtimeClientWaitThread>(
      run->process, *run->reader, [this](int status) { OnProbeEnded(status); }, probing);
  probe_run_ = std::move(run);
  probe_run_->waiter->Start();
  probe_run_->reader->Start();
}

void TEncoderRunner::WaitForProbe() {
  const int left = ProbeMillisecondsLeft(probe_started_, probe_deadline_ms_);
  if (PumpEventsUntil([this] { return !probing.load(); }, left)) return;
  probe_outcome_.timed_out = true;
  EndProbe();
  PumpEventsUntil([this] { return !probing.load(); }, -1);
}

void TEncoderRunner::EndProbe() {
  if (probe_run_) probe_run_->process.Terminate();
}

int ProbeMillisecondsLeft(std::chrono::steady_clock::time_point started, int deadline_ms) {
  const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - started);
  return std::max<int>(0, deadline_ms - static_cast<int>(spent.count()));
}

int TEncoderRunner::ProbeTimeLeft() const {
  if (!probing.load() || probe_outcome_.timed_out) return -1;
  return ProbeMillisecondsLeft(probe_started_, probe_deadline_ms_);
}

void TEncoderRunner::EndProbeIfOverdue() {
  if (ProbeTimeLeft() != 0) return;
  probe_outcome_.timed_out = true;
  EndProbe();
}

void TEncoderRunner::OnProbeText(std::string& pending) {
  const std::string before = pending;
  ScanProbeText(pending, probe);
  // What the scan consumed is the probe's output so far.
  probe_outcome_.output += before.substr(0, before.size() - pending.size());
}

void TEncoderRunner::OnProbeEnded(int status) {
  retired_probes_.push_back(std::move(probe_run_));
  (void)status;
}

}  // namespace fp
