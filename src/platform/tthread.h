// A worker thread that hands work to the UI thread with Synchronize.
#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace fp {

class TThread {
 public:
  TThread() = default;
  virtual ~TThread();
  TThread(const TThread&) = delete;
  TThread& operator=(const TThread&) = delete;

  // Threads are made suspended and started once their fields are set.
  void Start();
  // Asks the thread to end; Execute decides when it looks.
  void Terminate() { terminated_ = true; }
  bool Terminated() const { return terminated_; }
  bool Finished() const { return finished_; }
  // Joins the thread. On the UI thread it keeps dispatching events meanwhile,
  // so that a Synchronize call the thread is blocked in can complete.
  void WaitFor();

 protected:
  virtual void Execute() = 0;
  // Runs fn on the UI thread and returns when it has run.
  static void Synchronize(const std::function<void()>& fn);

 private:
  std::thread thread_;
  std::atomic<bool> terminated_{false};
  std::atomic<bool> finished_{false};
};

// True on the thread that runs the Qt event loop (or when there is none).
bool IsUiThread();

// Dispatches UI events until done() holds or timeout_ms passes; true when done.
bool PumpEventsUntil(const std::function<bool()>& done, int timeout_ms);

}  // namespace fp
