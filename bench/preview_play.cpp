#include "preview_play.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "fixtures/clips.h"
#include "fixtures/fixtures.h"

namespace fp::bench {
namespace {

constexpr const char* kSeconds = "5";
constexpr double kMinShown = 0.95;
constexpr double kMaxCpu = 0.6;

// The numbers app_probe printed; false when it failed.
bool Probe(const std::string& args, double* values, int count) {
  const std::string probe =
      (std::filesystem::path(fixtures::BinDir()).parent_path() / "bench" / "app_probe").string();
  FILE* pipe = popen((probe + " " + args + " 2>/dev/null").c_str(), "r");
  if (!pipe) return false;
  int read = 0;
  while (read < count && std::fscanf(pipe, "%lf", &values[read]) == 1) ++read;
  return pclose(pipe) == 0 && read == count;
}

}  // namespace

bool ComparePreviewPlay() {
  const std::string clip = fixtures::Clip("h264_aac_640x360.mp4");
  double ours[4], floor[2];
  if (!Probe("preview '" + clip + "' " + kSeconds, ours, 4) ||
      !Probe("null '" + clip + "' " + kSeconds, floor, 2)) {
    std::printf("preview 640x360 25 fps, 5 s: a run failed\n");
    return false;
  }
  const double shown = ours[0] / ours[1], cpu = ours[2] / ours[3];
  std::printf(
      "preview 640x360 25 fps, 5 s: frames shown/due %.3f (%.0f of %.0f, at least %.2f); "
      "CPU/wall %.3f (at most %.2f); mpv to a null output: CPU/wall %.3f\n",
      shown, ours[0], ours[1], kMinShown, cpu, kMaxCpu, floor[0] / floor[1]);
  std::fflush(stdout);
  return shown >= kMinShown && cpu <= kMaxCpu;
}

}  // namespace fp::bench
