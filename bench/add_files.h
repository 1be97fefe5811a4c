// make bench: adding 500 short clips to the window's list, against ffprobe
// reading the same files one after another.
#pragma once

#include <string>

namespace fp::bench {

// app_probe: the path of the program that runs the window alone. Prints the
// two times and their ratio; false when a run failed or the ratio is over
// its limit.
bool CompareAddFiles(const std::string& app_probe);

}  // namespace fp::bench
