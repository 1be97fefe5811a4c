// One job of the window's queue under way: its own encoder runner, the row
// it converts and the creep that shows a DVD job's activity before its
// encoder tells a time. Several slots convert rows side by side.
#pragma once

#include <memory>

#include "convert/encoder_runner.h"
#include "convert/intputrec.h"

namespace fp {

struct TQueueSlot {
  std::unique_ptr<TEncoderRunner> own_runner;  // none for the first slot: the window's runner
  TEncoderRunner* runner = nullptr;
  intputrec job;
  int row = -1;          // the row whose job is under way, -1 when free
  bool stopped = false;  // Stop has marked the row: the completion only keeps the log
  bool creeping = false;
  int progress_base = 0;  // points credited by the creep before real progress

  bool Busy() const { return row >= 0 || runner->JobRunning(); }
};

}  // namespace fp
