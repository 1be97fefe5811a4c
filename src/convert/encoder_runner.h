// Runs the encoder: one conversion job at a time with progress and completion,
// and one media probe at a time with its five results. Everything the caller
// sees arrives on the UI thread.
#pragma once

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "convert/encoder_output.h"
#include "convert/intputrec.h"
#include "convert/job_log.h"
#include "platform/process.h"
#include "platform/tthread.h"

class QTimer;

namespace fp {

// How a job's encoder run ended; the queue shows a failure as a failure.
struct TJobOutcome {
  bool started = false;     // the encoder process could be created
  std::string start_error;  // why it could not
  bool exited = false;      // it ended by itself with exit_status
  int exit_status = -1;
  int signal = 0;                       // the signal that ended it, if one did
  bool stalled = false;                 // ended by the runner: it had stopped making progress
  std::vector<std::string> last_lines;  // the encoder's last lines of output
  std::string log;                      // all of its output (bounded)

  bool Succeeded() const { return started && exited && exit_status == 0; }
};

// The milliseconds a probe begun at started has left of deadline_ms (0 once
// it has passed).
int ProbeMillisecondsLeft(std::chrono::steady_clock::time_point started, int deadline_ms);

// What the runner calls out to, always on the UI thread.
struct TRunnerHooks {
  std::function<void(int points)> ShowProgress;
  // A job of unknown duration (total_seconds 0): the source seconds done,
  // in place of the points it cannot have.
  std::function<void(int64_t seconds)> ShowTimeDone;
  std::function<void(const TJobOutcome&)> JobFinished;
  std::function<int()> ProgressBase;  // points already credited by the creep
  std::function<void()> StopCreep;    // the first real progress ends the creep
  // A missing part (the encoder, or the ffmpeg it drives); called once per text.
  std::function<void(const std::string& message)> ReportMissing;
};

// Encoder exit status meaning "a part it needs is missing".
constexpr int kEncoderMissingPart = 127;

class TProcessor;
class TClientWaitThread;
class TtimeProcessor;
class TtimeClientWaitThread;

class TEncoderRunner {
 public:
  explicit TEncoderRunner(TRunnerHooks hooks);
  ~TEncoderRunner();
  TEncoderRunner(const TEncoderRunner&) = delete;
  TEncoderRunner& operator=(const TEncoderRunner&) = delete;

  // Starts the job and returns at once; its completion always follows later.
  void StartEncoder(const intputrec& job);
  // Stop: ends the running job's whole process group; the completion follows.
  void TerminateJob();
  // A job whose encoder neither reports progress nor grows its output for
  // this long is ended as Stop ends it, and fails as stalled. The default
  // gives a slow disc or a busy machine room; FRAMEPRESS_STALL_SECONDS
  // sets another (the tests' short one).
  static constexpr int kStallLimitMs = 120000;
  void SetStallLimit(int ms) { stall_limit_ms_ = ms; }
  int StallLimit() const { return stall_limit_ms_; }
  bool JobRunning() const { return job_ != nullptr; }
  const std::string& LastCommandLine() const { return command_line_; }

  // Starts a probe and returns at once; probing is set until its results are
  // in. Every result is cleared first, so a silent probe leaves none.
  void ProbeMedia(const std::string& path, const std::string& encoder_path,
                  const std::string& work_dir);
  // Keeps the window alive until the probe has ended, or until the probe
  // deadline (counted from ProbeMedia) has passed: then its whole process
  // group is ended, and this waits for its completion.
  void WaitForProbe();
  // Ends a running probe (the window closes), without waiting.
  void EndProbe();
  // For callers that wait on several probes at once: the milliseconds left
  // before the running probe's deadline (-1 when none runs or it was already
  // ended at it), and ending it as WaitForProbe would once that is 0.
  int ProbeTimeLeft() const;
  void EndProbeIfOverdue();
  std::atomic<bool> probing{false};
  TProbeResults probe;
  const TProbeOutcome& LastProbe() const { return probe_outcome_; }
  const std::string& LastProbeCommandLine() const { return probe_command_line_; }
  // Longer than the encoder's own limit, so that it normally speaks first.
  static constexpr int kProbeDeadlineMs = 35000;
  void SetProbeDeadline(int ms) { probe_deadline_ms_ = ms; }

  // A missing part is reported once per action: the next action reports it again.
  void ForgetReports() { reported_.clear(); }

 private:
  struct TJobRun;
  struct TProbeRun;
  friend class TProcessor;
  friend class TClientWaitThread;
  friend class TtimeProcessor;
  friend class TtimeClientWaitThread;

  void OnJobText(std::string& pending);
  void OnJobEnded(int status);
  void OnProbeText(std::string& pending);
  void OnProbeEnded(int status);
  void Report(const std::string& message);
  void ReapRetired();
  void WatchJob();
  void JobMoved() { last_move_ = std::chrono::steady_clock::now(); }

  TRunnerHooks hooks_;
  std::string command_line_;
  std::string probe_command_line_;
  int total_seconds_ = 0;
  std::string output_;    // the running job's output, as the encoder was given it
  std::string work_dir_;  // where the encoder ran
  std::deque<std::string> tail_;
  TJobLog log_;
  std::unique_ptr<TJobRun> job_;
  std::unique_ptr<TProbeRun> probe_run_;
  // Runs whose threads may still be returning from their last call.
  std::vector<std::unique_ptr<TJobRun>> retired_jobs_;
  std::vector<std::unique_ptr<TProbeRun>> retired_probes_;
  std::set<std::string> reported_;
  TProbeOutcome probe_outcome_;
  int probe_deadline_ms_ = kProbeDeadlineMs;
  std::chrono::steady_clock::time_point probe_started_;
  int failed_starts_ = 0;  // completions of jobs that never started, still to come
  int stall_limit_ms_ = kStallLimitMs;
  std::unique_ptr<QTimer> watch_;
  std::chrono::steady_clock::time_point last_move_;
  std::string last_progress_;  // the last progress line seen
  long long output_bytes_ = -1;
  bool stalled_ = false;
  bool closing_ = false;
};

// What the user is told when the encoder program cannot be started.
std::string CannotStart(const std::string& encoder_path, const std::string& error);

// The stall limit in milliseconds for FRAMEPRESS_STALL_SECONDS's text:
// between a second and a day; the default when unset or not a number of
// seconds above 0.
int StallLimitMs(const char* seconds_text);

}  // namespace fp
