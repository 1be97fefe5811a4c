#include "add_files.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/clips.h"
#include "fixtures/fixtures.h"
#include "platform/program_info.h"
#include "timing.h"

namespace fp::bench {
namespace {

namespace fs = std::filesystem;

constexpr int kClips = 500;
constexpr double kLimit = 0.6;
constexpr int kPairs = 5;

// One short clip under 500 names: hard links where the file system has them.
bool MakeFolder(const std::string& folder) {
  const std::string clip = fixtures::Clip("short_640x480.mp4");
  fs::remove_all(folder);
  fs::create_directories(folder);
  for (int i = 0; i < kClips; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/clip%03d.mp4", i);
    std::error_code error;
    fs::create_hard_link(clip, folder + name, error);
    if (error && !fs::copy_file(clip, folder + name, error)) return false;
  }
  return true;
}

// Seconds of one Add Folder with at_once probes at once; negative when it failed.
double AddSeconds(const std::string& app_probe, const std::string& folder, int at_once) {
  const std::string command =
      app_probe + " add '" + folder + "' " + std::to_string(at_once) + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  double seconds = -1;
  int rows = 0;
  if (std::fscanf(pipe, "%lf %d", &seconds, &rows) != 2 || rows != kClips) seconds = -1;
  if (pclose(pipe) != 0) seconds = -1;
  return seconds;
}

// The machine's load over the last minute, as the kernel tells it.
std::string LoadAverage() {
  std::string load = "?";
  if (FILE* file = std::fopen("/proc/loadavg", "r")) {
    char text[16] = {};
    if (std::fscanf(file, "%15s", text) == 1) load = text;
    std::fclose(file);
  }
  return load;
}

}  // namespace

bool CompareAddFiles(const std::string& app_probe) {
  const int cores = ProcessorCores();
  const std::string folder = fixtures::CacheDir() + "/bench_add";
  if (!MakeFolder(folder)) {
    std::printf("add %d clips: the folder could not be made\n", kClips);
    return false;
  }
  std::vector<double> ratios, parallel, serial;
  for (int i = 0; i < kPairs; ++i) {
    // Alternate which side goes first.
    double a, b;
    if (i % 2 == 0) {
      a = AddSeconds(app_probe, folder, cores);
      b = AddSeconds(app_probe, folder, 1);
    } else {
      b = AddSeconds(app_probe, folder, 1);
      a = AddSeconds(app_probe, folder, cores);
    }
    if (a < 0 || b <= 0) {
      std::printf("add %d clips: a run failed\n", kClips);
      fs::remove_all(folder);
      return false;
    }
    std::printf("  add %d clips: %.2f s and %.2f s (%.2f), load %s\n", kClips, a, b, a / b,
                LoadAverage().c_str());
    std::fflush(stdout);
    parallel.push_back(a);
    serial.push_back(b);
    ratios.push_back(a / b);
  }
  fs::remove_all(folder);
  // Every probe is a process that mostly loads libav: pure processor work, so
  // other work on the machine slows either side several times over; each
  // pair's two runs follow each other, and the median of their ratios counts.
  const double ratio = Median(ratios);
  std::printf(
      "add %d clips, %d probes at once/one at a time: %.2f (limit %.2f on 2 cores; medians "
      "%.2f s and %.2f s, fastest %.2f s and %.2f s, over %d pairs; %d cores)\n",
      kClips, cores, ratio, kLimit, Median(parallel), Median(serial),
      *std::min_element(parallel.begin(), parallel.end()),
      *std::min_element(serial.begin(), serial.end()), kPairs, cores);
  std::fflush(stdout);
  return cores < 2 || ratio <= kLimit;
}

}  // namespace fp::bench
