#include "add_files.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/clips.h"
#include "fixtures/fixtures.h"
#include "fixtures/processes.h"
#include "platform/program_info.h"
#include "timing.h"

namespace fp::bench {
namespace {

namespace fs = std::filesystem;

constexpr int kClips = 500;
constexpr double kLimit = 0.15;
constexpr int kPairs = 3;

std::string ClipName(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "/clip%03d.mp4", i);
  return name;
}

// One short clip under 500 names: hard links where the file system has them.
bool MakeFolder(const std::string& folder) {
  const std::string clip = fixtures::Clip("short_640x480.mp4");
  fs::remove_all(folder);
  fs::create_directories(folder);
  for (int i = 0; i < kClips; ++i) {
    const std::string path = folder + ClipName(i);
    std::error_code error;
    fs::create_hard_link(clip, path, error);
    if (error && !fs::copy_file(clip, path, error)) return false;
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

// Seconds of ffprobe reading every clip of the folder, one after another,
// as a user's script would; negative when one failed.
double FfprobeSeconds(const std::string& folder) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kClips; ++i) {
    fixtures::TSpawn how;
    how.args = {"ffprobe", "-hide_banner", folder + ClipName(i)};
    try {
      if (fixtures::WaitExit(fixtures::Spawn(how)) != 0) return -1;
    } catch (const std::exception&) {
      return -1;
    }
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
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
  std::vector<double> ratios, ours, theirs;
  for (int i = 0; i < kPairs; ++i) {
    // Alternate which side goes first.
    double a, b;
    if (i % 2 == 0) {
      a = AddSeconds(app_probe, folder, cores);
      b = FfprobeSeconds(folder);
    } else {
      b = FfprobeSeconds(folder);
      a = AddSeconds(app_probe, folder, cores);
    }
    if (a < 0 || b <= 0) {
      std::printf("adding %d clips: a run failed\n", kClips);
      fs::remove_all(folder);
      return false;
    }
    std::printf("  adding %d clips: %.2f s, ffprobe %.2f s (%.3f), load %s\n", kClips, a, b, a / b,
                LoadAverage().c_str());
    std::fflush(stdout);
    ours.push_back(a);
    theirs.push_back(b);
    ratios.push_back(a / b);
  }
  fs::remove_all(folder);
  // Both sides are processor work, so other work on the machine slows
  // either; each pair's two runs follow each other, and the median of their
  // ratios counts.
  const double ratio = Median(ratios);
  std::printf(
      "adding %d clips in the window (%d probes at once)/ffprobe over them one after another: "
      "%.3f (limit %.2f; medians %.2f s and %.2f s, fastest %.2f s and %.2f s, over %d pairs)\n",
      kClips, cores, ratio, kLimit, Median(ours), Median(theirs),
      *std::min_element(ours.begin(), ours.end()), *std::min_element(theirs.begin(), theirs.end()),
      kPairs);
  std::fflush(stdout);
  return ratio <= kLimit;
}

}  // namespace fp::bench
