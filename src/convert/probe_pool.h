// Probes many files, several at a time, and hands their results over one by
// one in the order the files were given. Each slot keeps one encoder process
// that reads its files one after another, each with its own deadline and
// results; the UI thread only waits on them, dispatching its events meanwhile.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "convert/encoder_runner.h"
#include "convert/probe_server.h"
#include "sources/probe_results.h"

namespace fp {

// One file's probe as it ended.
struct TProbed {
  std::string path;
  TProbeResults probe;
  TProbeOutcome outcome;
};

class TProbePool {
 public:
  // at_once: probes at once (at least 1). report_missing is told a missing
  // part of the encoder once per text, however many probes meet it.
  TProbePool(int at_once, std::function<void(const std::string& message)> report_missing);
  ~TProbePool();
  TProbePool(const TProbePool&) = delete;
  TProbePool& operator=(const TProbePool&) = delete;

  // Probes every path and calls take with each result in the order of paths,
  // returning once every result was taken (or take answered false, or End was
  // called: then the probes under way are ended first). The processes go
  // with it. Results wait only
  // for the files ahead of them: no probe starts more than the lookahead past
  // the next file to take. Not to be called again while it runs.
  void ProbeEach(const std::vector<std::string>& paths, const std::string& encoder_path,
                 const std::string& work_dir, const std::function<bool(TProbed&)>& take);
  // Ends every probe under way and makes ProbeEach return (the window closes).
  void End();

  // Probes started and not yet collected.
  int Busy() const;
  bool Probing() const { return Busy() > 0; }
  int Slots() const { return static_cast<int>(slots_.size()); }
  // Probes at once from the next ProbeEach on (at least 1; not while it runs).
  void SetSlots(int at_once);
  // How far past the next file to take a probe may start (at least Slots()).
  void SetLookahead(int files) { lookahead_ = files; }
  int Lookahead() const;
  // Every probe's deadline, counted from its start.
  void SetProbeDeadline(int ms);
  // A missing part is reported once per action: the next action reports it again.
  void ForgetReports();
  // Encoder processes started for probes so far.
  int ProcessStarts() const;

 private:
  struct TSlot {
    std::unique_ptr<TProbeServer> server;
    long index = -1;  // the file it probes, -1 when free
  };
  void Report(const std::string& message);
  // Waits until a probe ends or the next deadline passes; ends overdue probes.
  void WaitForAny();

  int probe_deadline_ms_ = TEncoderRunner::kProbeDeadlineMs;
  std::function<void(const std::string&)> report_missing_;
  std::set<std::string> reported_;
  int lookahead_ = 0;
  bool running_ = false;
  bool ending_ = false;
  int gone_starts_ = 0;       // of the servers of slots given up
  std::vector<TSlot> slots_;  // last: its servers go first, while the rest still is
};

}  // namespace fp
