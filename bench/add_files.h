// make bench: adding 500 short clips to the list, probes several at a time
// against one at a time.
#pragma once

#include <string>

namespace fp::bench {

// app_probe: the path of the program that runs the window alone. Prints the
// two times, their ratio and the cores; false when a run failed or, on two
// cores or more, the ratio is over its limit.
bool CompareAddFiles(const std::string& app_probe);

}  // namespace fp::bench
