// make bench: timing a helper program, and the median the comparisons report
// (the machine is shared, so a single run says little).
#pragma once

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "fixtures/processes.h"

namespace fp::bench {

// Seconds the command took, its output thrown away; negative when it failed.
inline double TimeRun(const std::vector<std::string>& args, bool must_succeed = true,
                      const fixtures::TEnv& env = {}) {
  const auto start = std::chrono::steady_clock::now();
  fixtures::TSpawn how;
  how.args = args;
  how.errors = "/dev/null";
  how.env = env;
  int status;
  try {
    status = fixtures::WaitExit(fixtures::Spawn(how));
  } catch (const std::runtime_error&) {
    return -1;
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // 128 and above: ended by a signal.
  const bool ok = must_succeed ? status == 0 : status < 128;
  return ok ? seconds : -1;
}

// Seconds of a steady clock, for spans.
inline double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Runs the command with its output appended to log; its exit status, or -1
// when it could not start.
inline int RunLogged(const std::vector<std::string>& args, const std::string& log,
                     const fixtures::TEnv& env = {}) {
  fixtures::TSpawn how;
  how.args = args;
  how.output = log;
  how.env = env;
  try {
    return fixtures::WaitExit(fixtures::Spawn(how));
  } catch (const std::runtime_error&) {
    return -1;
  }
}

inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace fp::bench
