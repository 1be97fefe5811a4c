#include "preview_play.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/clips.h"
#include "fixtures/fixtures.h"
#include "timing.h"

namespace fp::bench {
namespace {

constexpr const char* kSeconds = "5";
constexpr double kMinShown = 0.95;
constexpr double kMaxCpu = 0.6;
constexpr double kMaxToMpv = 1.0;
constexpr int kPairs = 7;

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
  const std::string clip = "'" + fixtures::Clip("h264_aac_640x360.mp4") + "' " + kSeconds;
  const char* label = "preview 640x360 25 fps, 5 s, CPU/mpv drawing the same pictures alone";
  // Pairs whose order alternates, so that load from other work falls on
  // both alike; each side's CPU per second of its own run.
  std::vector<double> ratios, shown, ours_cpu, theirs_cpu;
  for (int i = 0; i < kPairs; ++i) {
    double ours[4], theirs[3];
    const bool ours_first = i % 2 == 0;
    bool ok = ours_first ? Probe("preview " + clip, ours, 4) : Probe("mpv " + clip, theirs, 3);
    ok = ok && (ours_first ? Probe("mpv " + clip, theirs, 3) : Probe("preview " + clip, ours, 4));
    if (!ok || ours[1] <= 0 || ours[3] <= 0 || theirs[2] <= 0 || theirs[1] <= 0 || theirs[0] <= 0) {
      std::printf("%s: a run failed\n", label);
      return false;
    }
    shown.push_back(ours[0] / ours[1]);
    ours_cpu.push_back(ours[2] / ours[3]);
    theirs_cpu.push_back(theirs[1] / theirs[2]);
    ratios.push_back(ours_cpu.back() / theirs_cpu.back());
  }
  // The floor: mpv decoding alone, drawing nothing.
  double floor[2];
  const bool has_floor = Probe("null " + clip, floor, 2) && floor[0] > 0 && floor[1] > 0;
  const double ratio = Median(ratios), cpu = Median(ours_cpu), shown_share = Median(shown);
  std::printf(
      "%s: %.2f (limit %.2f; CPU/wall %.3f and %.3f over %d pairs); frames shown/due %.3f (at "
      "least %.2f); CPU/wall at most %.2f",
      label, ratio, kMaxToMpv, cpu, Median(theirs_cpu), kPairs, shown_share, kMinShown, kMaxCpu);
  if (has_floor) std::printf("; to mpv decoding to no output: %.2f", cpu / (floor[0] / floor[1]));
  std::printf("\n");
  std::fflush(stdout);
  return ratio <= kMaxToMpv && shown_share >= kMinShown && cpu <= kMaxCpu;
}

}  // namespace fp::bench
