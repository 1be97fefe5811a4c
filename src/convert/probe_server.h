// One long-lived encoder process that reads file after file
// ("register.dat --probe-each"), so that a probe costs the reading of the
// file and not the start of a program. Each file keeps what a probe of its
// own had: its deadline (a file that hangs is answered as timed out, and the
// process is ended), its results and the encoder's own words; a file that
// ends the process fails alone, and the next file starts another.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sources/probe_results.h"

namespace fp {

class TProbeServer {
 public:
  // report_missing is told when the encoder cannot be started.
  explicit TProbeServer(std::function<void(const std::string& message)> report_missing);
  ~TProbeServer();
  TProbeServer(const TProbeServer&) = delete;
  TProbeServer& operator=(const TProbeServer&) = delete;

  // Asks for path's probe and returns at once; probing is set until its
  // results are in. Every result is cleared first. The process is started
  // first when none runs, or when the one running came from another
  // encoder or folder.
  void Probe(const std::string& path, const std::string& encoder_path, const std::string& work_dir);
  std::atomic<bool> probing{false};
  TProbeResults probe;
  const TProbeOutcome& LastProbe() const { return outcome_; }

  // The milliseconds left before the probe's deadline (-1 when none runs or
  // it was already ended at it), and ending it once that is 0.
  int ProbeTimeLeft() const;
  void EndProbeIfOverdue();
  void SetProbeDeadline(int ms) { deadline_ms_ = ms; }

  // Ends the process and the probe under way, without waiting (the window closes).
  void EndProbe();
  // Lets an idle process go: it ends once it has read the end of its input.
  void Close();

  // Processes started so far (attempts that could not start included).
  int Starts() const { return starts_; }

 private:
  struct TRun;
  class TAnswerReader;

  bool StartRun(const std::string& encoder_path, const std::string& work_dir);
  void OnAnswer(TRun* run, std::string& text);
  void OnEnded(TRun* run, std::string& rest);
  void TakeText(std::string& text);
  void Retire();

  std::function<void(const std::string&)> report_missing_;
  std::unique_ptr<TRun> run_;
  // Runs whose reader may still be returning from its last call.
  std::vector<std::unique_ptr<TRun>> retired_;
  TProbeOutcome outcome_;
  int deadline_ms_;
  std::chrono::steady_clock::time_point started_;
  int starts_ = 0;
};

}  // namespace fp
