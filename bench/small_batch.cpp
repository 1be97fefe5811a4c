/*
 * Times a batch of short clips. The program converts twelve copies of a 2 s 720p clip in one
 * invocation with profile 122 and one job. Plain ffmpeg converts them in twelve runs, one after
 * another, using the same arguments the program's job used. Those arguments are caught once by
 * pointing FRAMEPRESS_FFMPEG at a small shell script that writes them out and then runs ffmpeg.
 * After one untimed warm-up run of each side, five timed pairs give ratios of the program's time
 * to ffmpeg's total, and their median must be at most 1.15.
 */
#include "small_batch.h"

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures/fixtures.h"
#include "timing.h"

namespace fp::bench {
namespace {

namespace fs = std::filesystem;

constexpr int kClips = 12;
constexpr int kPairs = 5;  // the machine is shared: short runs vary
// E.g. 3.3 s against 3.0 s is 1.10 and passes; 3.6 s against 3.0 s is 1.20 and fails.
constexpr double kGoal = 1.15;
// An MP4 profile at its default choices, stretched as plain ffmpeg's is.
constexpr const char* kProfile = "122";

// Twelve 2 s phone clips (1280x720 at 30 fps, H.264 and AAC), each its own
// file, as a camera folder holds them.
std::vector<std::string> MakeClips(const std::string& dir) {
  const std::string first = dir + "/clip_01.mp4";
  // Only the first clip is encoded; the others are byte copies of it, so every clip costs the same
  // to convert.
  if (TimeRun({"ffmpeg",
               "-nostdin",
               "-y",
               "-loglevel",
               "error",
               "-f",
               "lavfi",
               "-i",
               "testsrc2=size=1280x720:rate=30:duration=2",
               "-f",
               "lavfi",
               "-i",
               "sine=frequency=440:duration=2",
               "-c:v",
               "libx264",
               "-preset",
               "veryfast",
               "-pix_fmt",
               "yuv420p",
               "-g",
               "30",
               "-c:a",
               "aac",
               "-shortest",
               first}) < 0)
    return {};
  std::vector<std::string> clips = {first};
  for (int i = 2; i <= kClips; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/clip_%02d.mp4", i);
    clips.push_back(dir + name);
    fs::copy_file(first, clips.back(), fs::copy_options::overwrite_existing);
  }
  return clips;
}

// The ffmpeg arguments that register.dat ran for the profile's job,
// recorded by a stand-in for ffmpeg that hands them on.
std::vector<std::string> RecordedJob(const std::string& dir, const std::string& clip) {
  const std::string script = dir + "/ffmpeg_recorder", record = dir + "/job_args";
  {
    FILE* f = std::fopen(script.c_str(), "w");
    if (!f) return {};
    // The script writes each argument followed by a NUL byte, replacing the file on each call,
    // then execs ffmpeg with the same arguments so the job itself still runs. In the written
    // script %% becomes a single %.
    std::fprintf(f, "#!/bin/sh\nprintf '%%s\\0' \"$@\" > '%s'\nexec ffmpeg \"$@\"\n",
                 record.c_str());
    std::fclose(f);
    // owner_all makes the script executable so it can be run in ffmpeg's place.
    fs::permissions(script, fs::perms::owner_all);
  }
  fs::remove(record);
  const std::string out = dir + "/recorded";
  fs::remove_all(out);
  // For this run DISPLAY is removed and the config home points inside dir.
  if (TimeRun({"env", "-u", "DISPLAY", "XDG_CONFIG_HOME=" + dir + "/config",
               "FRAMEPRESS_FFMPEG=" + script, fixtures::BinDir() + "/framepress", "--convert",
               "--profile", kProfile, "--stretch", "--output", out, clip}) < 0)
    return {};
  fs::remove_all(out);
  std::vector<std::string> args;
  std::istringstream text(fixtures::ReadFileText(record));
  // Splits the record on NUL bytes, so arguments holding spaces come through whole; the result is
  // empty when the script never ran.
  for (std::string arg; std::getline(text, arg, '\0');) args.push_back(arg);
  return args;
}

// The recorded job as a plain ffmpeg run of clip into output: the same
// options, without the progress pipe that only register.dat reads.
std::vector<std::string> PlainJob(const std::vector<std::string>& recorded, const std::string& clip,
                                  const std::string& output) {
  std::vector<std::string> args = {"ffmpeg"};
  // Stopping at size-1 drops the recorded output path, which output replaces below. E.g. {-y,
  // -progress, p, -i, a.mp4, -s, 640x480, o.mp4} becomes {ffmpeg, -y, -i, clip, -s, 640x480,
  // output}.
  for (size_t i = 0; i + 1 < recorded.size(); ++i) {
    if (recorded[i] == "-progress") {
      ++i;
      continue;
    }
    args.push_back(recorded[i]);
    if (recorded[i] == "-i") args.push_back(clip), ++i;
  }
  args.push_back(output);
  return args;
}

}  // namespace

bool CompareSmallBatch() {
  const char* label = "twelve 2 s clips, batch front/plain ffmpeg";
  const std::string dir = fixtures::CacheDir() + "/bench-batch";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::vector<std::string> clips = MakeClips(dir);
  // An empty clip list is passed through as it is, so the single check below covers both failures.
  const std::vector<std::string> recorded = clips.empty() ? clips : RecordedJob(dir, clips[0]);
  if (recorded.empty()) {
    std::printf("%s: the clips or the profile's job could not be had\n", label);
    fs::remove_all(dir);
    return false;
  }
  const std::string ours_out = dir + "/ours", theirs_out = dir + "/theirs";
  std::vector<std::string> ours = {"env",
                                   "-u",
                                   "DISPLAY",
                                   "XDG_CONFIG_HOME=" + dir + "/config",
                                   fixtures::BinDir() + "/framepress",
                                   "--convert",
                                   "--profile",
                                   kProfile,
                                   "--stretch",
                                   "--jobs",
                                   "1",
                                   "--output",
                                   ours_out};
  ours.insert(ours.end(), clips.begin(), clips.end());
  // Each run starts from an absent output folder, so every run writes its outputs afresh.
  auto run_ours = [&] {
    fs::remove_all(ours_out);
    return TimeRun(ours);
  };
  auto run_theirs = [&] {
    fs::remove_all(theirs_out);
    fs::create_directories(theirs_out);
    double total = 0;
    for (size_t i = 0; i < clips.size(); ++i) {
      const double t =
          TimeRun(PlainJob(recorded, clips[i], theirs_out + "/" + std::to_string(i) + ".mp4"));
      // One failed clip makes the whole side report -1.
      if (t < 0) return -1.0;
      total += t;
    }
    return total;
  };
  run_ours();  // warm the page cache and the loader for both
  run_theirs();
  std::vector<double> ratios, ours_times, theirs_times;
  bool ok = true;
  for (int i = 0; i < kPairs && ok; ++i) {
    double a, b;
    // Alternating which side goes first keeps either one from always running right after the
    // other.
    if (i % 2 == 0) {
      a = run_ours();
      b = run_theirs();
    } else {
      b = run_theirs();
      a = run_ours();
    }
    // The loop stops after the first pair with a failed run.
    ok = a > 0 && b > 0;
    ratios.push_back(a / b);
    ours_times.push_back(a);
    theirs_times.push_back(b);
  }
  fs::remove_all(dir);
  if (!ok) {
    std::printf("%s: a run failed\n", label);
    return false;
  }
  const double ratio = Median(ratios);
  std::printf("%s: %.2f (goal %.2f; medians %.3f s and %.3f s over %d pairs)\n", label, ratio,
              kGoal, Median(ours_times), Median(theirs_times), kPairs);
  std::fflush(stdout);
  return ratio <= kGoal;
}

}  // namespace fp::bench
