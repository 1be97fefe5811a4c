// make bench: register.dat against the tools it stands in front of, run side
// by side (alternating, medians of the pairs' ratios, so that load from other
// work on the machine falls on both sides alike).
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "add_files.h"
#include "dvd_list.h"
#include "fixtures/clips.h"
#include "fixtures/fixtures.h"
#include "preview_play.h"
#include "quality.h"
#include "resume.h"
#include "side_by_side.h"
#include "small_batch.h"
#include "sync.h"
#include "timing.h"
#include "vts_read.h"

namespace {

namespace fs = std::filesystem;
using fp::bench::Median;
using fp::bench::TimeRun;

struct TComparison {
  const char* label;
  double limit;
  int pairs;
  std::vector<std::string> ours;
  std::vector<std::string> theirs;
  bool must_succeed;
  std::vector<std::string> outputs;  // removed after each run
};

// Returns false when a run failed or the ratio is over its limit.
bool Compare(const TComparison& c) {
  auto run = [&](const std::vector<std::string>& args) {
    double t = TimeRun(args, c.must_succeed);
    for (const std::string& path : c.outputs) fs::remove_all(path);
    return t;
  };
  run(c.ours);  // warm the page cache and the loader for both
  run(c.theirs);
  std::vector<double> ratios, ours, theirs;
  for (int i = 0; i < c.pairs; ++i) {
    // Alternate which side goes first.
    double a, b;
    if (i % 2 == 0) {
      a = run(c.ours);
      b = run(c.theirs);
    } else {
      b = run(c.theirs);
      a = run(c.ours);
    }
    if (a < 0 || b <= 0) {
      std::printf("%s: a run failed\n", c.label);
      return false;
    }
    ratios.push_back(a / b);
    ours.push_back(a);
    theirs.push_back(b);
  }
  double ratio = Median(ratios);
  std::printf("%s: %.2f (limit %.2f; medians %.3f s and %.3f s over %d pairs)\n", c.label, ratio,
              c.limit, Median(ours), Median(theirs), c.pairs);
  std::fflush(stdout);
  return ratio <= c.limit;
}

// CPU seconds of the children waited for so far.
double ChildrenCpu() {
  rusage usage;
  getrusage(RUSAGE_CHILDREN, &usage);
  auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The main window's start-up, through FormShow, against an empty Qt window's
// in the same program (the same libraries loaded), in pairs of runs whose
// order alternates; the limit is on the median of the pairs' ratios of wall
// time. The ratio of CPU time is told beside it: on a busy machine the wall
// time waits for the processor as well.
bool CompareStartup(const std::string& probe) {
  constexpr double kLimit = 1.3;
  constexpr int kPairs = 21;
  std::vector<double> ours, theirs, ratios, cpu_ratios;
  TimeRun({probe, "startup"});
  TimeRun({probe, "empty"});
  auto run = [&](const char* mode, double* cpu) {
    const double before = ChildrenCpu();
    const double wall = TimeRun({probe, mode});
    *cpu = ChildrenCpu() - before;
    return wall;
  };
  for (int i = 0; i < kPairs; ++i) {
    double a, b, a_cpu, b_cpu;
    if (i % 2 == 0) {
      a = run("startup", &a_cpu);
      b = run("empty", &b_cpu);
    } else {
      b = run("empty", &b_cpu);
      a = run("startup", &a_cpu);
    }
    if (a < 0 || b <= 0 || b_cpu <= 0) {
      std::printf("startup to FormShow/an empty Qt window: a run failed\n");
      return false;
    }
    ours.push_back(a);
    theirs.push_back(b);
    ratios.push_back(a / b);
    cpu_ratios.push_back(a_cpu / b_cpu);
  }
  const double ratio = Median(ratios);
  std::printf(
      "startup to FormShow/an empty Qt window: %.2f (limit %.2f; medians %.0f ms and %.0f ms "
      "over %d pairs; CPU time %.2f)\n",
      ratio, kLimit, Median(ours) * 1000, Median(theirs) * 1000, kPairs, Median(cpu_ratios));
  std::fflush(stdout);
  return ratio <= kLimit;
}

// Applying a profile with 1,000 rows in the list, timed inside the program.
bool ApplyProfileTime(const std::string& probe) {
  FILE* pipe = popen((probe + " apply 2>/dev/null").c_str(), "r");
  double ms = -1;
  if (pipe) {
    if (std::fscanf(pipe, "%lf", &ms) != 1) ms = -1;
    if (pclose(pipe) != 0) ms = -1;
  }
  if (ms < 0) {
    std::printf("apply a profile, 1000 rows: the run failed\n");
    return false;
  }
  std::printf("apply a profile, 1000 rows: %.2f ms median (limit 20 ms)\n", ms);
  std::fflush(stdout);
  return ms <= 20;
}

// Eight small jobs (a 720p source to 320x240) through the batch front, two
// at a time against one after another: one small job leaves cores idle.
bool CompareJobsAtOnce(const std::string& dir) {
  const std::string source = dir + "/small_720p.mp4";
  if (fp::bench::TimeRun({"ffmpeg", "-nostdin", "-y", "-f", "lavfi", "-i",
                          "testsrc2=size=1280x720:rate=25:duration=6", "-f", "lavfi", "-i",
                          "sine=frequency=440:duration=6", "-c:v", "libx264", "-preset", "veryfast",
                          "-c:a", "aac", "-shortest", source}) < 0) {
    std::printf("eight jobs: the source could not be made\n");
    return false;
  }
  const std::string out = dir + "/jobs_out";
  auto batch = [&](const char* jobs) {
    std::vector<std::string> args = {"env",
                                     "-u",
                                     "DISPLAY",
                                     "XDG_CONFIG_HOME=" + dir + "/config",
                                     fp::fixtures::BinDir() + "/framepress",
                                     "--convert",
                                     "--profile",
                                     "27",
                                     "--jobs",
                                     jobs,
                                     "--output",
                                     out};
    for (int i = 0; i < 8; ++i) args.push_back(source);
    return args;
  };
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  std::printf("eight jobs on %u cores:\n", cores);
  if (cores < 2) {
    std::printf("eight jobs --jobs 2/--jobs 1: one core, nothing to compare\n");
    return true;
  }
  // Exit status 0 means every item converted and was found whole.
  return Compare({"eight jobs --jobs 2/--jobs 1", 0.75, 3, batch("2"), batch("1"), true, {out}});
}

// One job through register.dat against the same conversion by plain ffmpeg.
bool CompareConvert(const std::string& dir) {
  const std::string clip = fp::fixtures::Clip("long_640x480.mp4");
  const std::string encoder = fp::fixtures::EncoderPath();
  const std::string ours_out = dir + "/ours.mp4", theirs_out = dir + "/theirs.mp4";

  // A typical job, long enough (a few seconds) that load from other work on
  // the machine evens out: an MP4 profile's options as the program writes
  // them, and the same conversion in today's spellings.
  std::vector<std::string> ours = {
      encoder,   "-y",   "-i",      clip,      "-r",     "25",  "-b",      "1500000", "-ab",
      "128000",  "-ac",  "2",       "-aspect", "1.3333", "-s",  "640x480", "-ar",     "44100",
      "-vcodec", "h264", "-acodec", "aac",     "-f",     "mp4", ours_out};
  std::vector<std::string> theirs = {
      "ffmpeg",  "-hide_banner", "-nostdin", "-loglevel", "error",   "-y",     "-i",   clip,
      "-r",      "25",           "-b:v",     "1500000",   "-b:a",    "128000", "-ac",  "2",
      "-aspect", "1.3333",       "-s",       "640x480",   "-ar",     "44100",  "-c:v", "libx264",
      "-c:a",    "aac",          "-f",       "mp4",       theirs_out};
  return Compare(
      {"convert register.dat/ffmpeg", 1.03, 9, ours, theirs, true, {ours_out, theirs_out}});
}

}  // namespace

int main(int argc, char** argv) {
  // "quality" runs the quality lines alone ("quality h265": that one): they
  // take minutes, the rest seconds; "sync" the line of pictures and sound
  // kept in time; "resume" the line of a killed job run again; "side" the
  // lines of segments side by side; "jobs" the line of jobs at once;
  // "adding" the line of adding many files; "startup" the line of the
  // window's start; "preview" the line of the preview's cost; "batch" the
  // line of many short clips; "convert" the line of one job against plain
  // ffmpeg.
  if (argc > 1 && std::string(argv[1]) == "quality")
    return fp::bench::CompareQuality(argc > 2 ? argv[2] : "") ? 0 : 1;
  if (argc > 1 && std::string(argv[1]) == "sync") return fp::bench::CompareSync() ? 0 : 1;
  if (argc > 1 && std::string(argv[1]) == "resume") return fp::bench::CompareResume() ? 0 : 1;
  if (argc > 1 && std::string(argv[1]) == "side") return fp::bench::CompareSideBySide() ? 0 : 1;
  if (argc > 1 && std::string(argv[1]) == "batch") return fp::bench::CompareSmallBatch() ? 0 : 1;
  if (argc > 1 && std::string(argv[1]) == "jobs") {
    const std::string dir = fp::fixtures::CacheDir() + "/bench";
    fs::create_directories(dir);
    const bool ok = CompareJobsAtOnce(dir);
    fs::remove_all(dir);
    return ok ? 0 : 1;
  }
  const std::string app_probe =
      fs::path(fp::fixtures::BinDir()).parent_path() / "bench" / "app_probe";
  if (argc > 1 && std::string(argv[1]) == "adding")
    return fp::bench::CompareAddFiles(app_probe) ? 0 : 1;
  if (argc > 1 && std::string(argv[1]) == "startup") return CompareStartup(app_probe) ? 0 : 1;
  if (argc > 1 && std::string(argv[1]) == "preview") return fp::bench::ComparePreviewPlay() ? 0 : 1;
  const std::string clip = fp::fixtures::Clip("long_640x480.mp4");
  const std::string encoder = fp::fixtures::EncoderPath();
  const std::string dir = fp::fixtures::CacheDir() + "/bench";
  fs::create_directories(dir);
  if (argc > 1 && std::string(argv[1]) == "convert") {
    const bool ok = CompareConvert(dir);
    fs::remove_all(dir);
    return ok ? 0 : 1;
  }
  bool ok = CompareConvert(dir);
  // Both end with status 1 by design, so only a start failure counts.
  ok = Compare({"probe register.dat/ffprobe",
                1.5,
                31,
                {encoder, "-i", clip},
                {"ffprobe", "-hide_banner", clip},
                false,
                {}}) &&
       ok;
  ok = CompareJobsAtOnce(dir) && ok;
  fs::remove_all(dir);
  ok = fp::bench::CompareSmallBatch() && ok;
  const std::string& probe = app_probe;
  ok = CompareStartup(probe) && ok;
  ok = ApplyProfileTime(probe) && ok;
  ok = fp::bench::CompareVtsRead() && ok;
  ok = fp::bench::CompareDvdList(probe) && ok;
  ok = fp::bench::CompareAddFiles(probe) && ok;
  ok = fp::bench::ComparePreviewPlay() && ok;
  ok = fp::bench::CompareSync() && ok;
  ok = fp::bench::CompareResume() && ok;
  ok = fp::bench::CompareSideBySide() && ok;
  ok = fp::bench::CompareQuality() && ok;
  return ok ? 0 : 1;
}
