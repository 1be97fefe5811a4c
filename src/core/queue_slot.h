// One job of the queue under way: its own encoder runner, the item it
// converts and the creep that shows a DVD job's activity before its encoder
// tells a time. Several slots convert items side by side.
#pragma once

#include <memory>
#include <string>

#include "convert/encoder_runner.h"
#include "convert/intputrec.h"

namespace fp {

struct TQueueSlot {
  std::unique_ptr<TEncoderRunner> runner;
  intputrec job;
  int row = -1;           // the item whose job is under way, -1 when free
  bool prepared = false;  // its job could be made: a process runs, or ran
  bool stopped = false;   // Stop has marked the item: the completion only keeps the log
  bool creeping = false;
  int progress_base = 0;  // points credited by the creep before real progress
  double started = 0;     // on the steady clock
  std::string key;        // its job's key, when outputs keep it (TQueue::skip_done)
  // The jobs at once its job takes: its segments side by side on the
  // slots the queue had free and no item waited for.
  int workers = 1;
  // The output an earlier run of the same job made: no process runs.
  std::string done_before;

  bool Busy() const { return row >= 0 || runner->JobRunning(); }
};

}  // namespace fp
