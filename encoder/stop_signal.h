// SIGTERM and SIGINT (the program's Stop, or a user's Ctrl+C) end a
// conversion: the main loop sees them through a descriptor it can poll.
#pragma once

namespace encoder {

// Installs the handlers; call before the first child starts.
void CatchStopSignals();

// Readable once a stop signal has arrived.
int StopSignalFd();

// The signal that arrived, or 0.
int StopSignal();

}  // namespace encoder
