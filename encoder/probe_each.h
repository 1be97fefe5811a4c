// Many probes through one process ("register.dat --probe-each"): loading
// libav is most of a probe's time, so the program keeps one of us reading
// file after file instead of starting one per file.
//
// Requests arrive on stdin: each a path's bytes ended by a zero byte (a path
// never holds one, so any other byte, a newline included, passes as it is).
// Each answer on stdout is what "-i PATH" prints for that path, then a zero
// byte. At the end of stdin we exit with 0.
#pragma once

namespace encoder {

// The name of the mode on the command line.
inline constexpr const char* kProbeEachFlag = "--probe-each";

int RunProbeEach();

}  // namespace encoder
