/*
 * Checks splitting a job across segment workers. The cached 40 s clip from ResumeClip is encoded
 * with H.265 options and then AV1 options, once with -segworkers 1 and once with 2, with a
 * four-second segment length passed through the environment. Each run's wall time, child processor
 * time and output picture count are taken. One line per codec prints the two-worker time as a
 * share of the one-worker time, but only exit status and matching picture counts decide the
 * result.
 */
#include "side_by_side.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/fixtures.h"
#include "fixtures/processes.h"
#include "resume.h"
#include "timing.h"

namespace fp::bench {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSegmentSeconds = "4";  // ten segments of the 40 s clip

int Pictures(const std::string& path, const std::string& log) {
  RunLogged({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
             "stream=nb_read_frames", "-of", "default=nw=1", path},
            log);
  std::smatch m;
  const std::string text = fixtures::ReadFileText(log);
  // -1 when ffprobe printed no count, as for a failed run or a missing file.
  return std::regex_search(text, m, std::regex(R"(nb_read_frames=([0-9]+))")) ? std::stoi(m[1])
                                                                              : -1;
}

// The processor time of the children waited for so far, in seconds.
double ChildrenCpu() {
  rusage usage{};
  // RUSAGE_CHILDREN counts only children already waited for, so the difference taken around a run
  // holds that run's processor time once it has been reaped.
  getrusage(RUSAGE_CHILDREN, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct TCodec {
  const char* name;
  std::vector<std::string> options;  // as the profile writes them
};

}  // namespace

bool CompareSideBySide() {
  // The same folder as the resume benchmark, so a clip already made there is reused.
  const std::string dir = fixtures::CacheDir() + "/bench-resume";
  fs::create_directories(dir);
  const std::string clip = ResumeClip(dir);
  // Only printed; no limit depends on it.
  const unsigned cores = std::thread::hardware_concurrency();
  if (clip.empty()) {
    std::printf("segments side by side against one run: the clip cannot be made\n");
    return false;
  }
  const TCodec codecs[] = {
      {"H.265",
       {"-vcodec", "libx265", "-preset", "fast", "-x265-params",
        "b-adapt=2:rc-lookahead=25:max-merge=3:early-skip=1:ref=4:subme=1", "-pix_fmt", "yuv420p",
        "-b", "1500k", "-acodec", "aac", "-ab", "128k"}},
      {"AV1",
       {"-vcodec", "libsvtav1", "-preset", "6", "-g", "250", "-svtav1-params",
        "tune=0:undershoot-pct=0", "-pix_fmt", "yuv420p", "-b", "1000k", "-acodec", "libopus",
        "-ab", "128k"}},
  };
  const fixtures::TEnv env = {{"FRAMEPRESS_SEGMENT_SECONDS", kSegmentSeconds}};
  const std::string log = dir + "/side.log";
  bool ok = true;
  for (const TCodec& codec : codecs) {
    double seconds[2] = {0, 0}, cpu[2] = {0, 0};
    int pictures[2] = {0, 0};
    int status[2] = {0, 0};
    for (const int workers : {1, 2}) {
      // Each output is removed before its run and again right after its pictures are counted.
      const std::string out = dir + "/side" + std::to_string(workers) + ".mkv";
      fs::remove(out);
      std::vector<std::string> args = {fixtures::EncoderPath(), "-y", "-i", clip};
      args.insert(args.end(), codec.options.begin(), codec.options.end());
      args.insert(args.end(), {"-segworkers", std::to_string(workers), out});
      const double started = Now(), cpu_before = ChildrenCpu();
      status[workers - 1] = RunLogged(args, log, env);
      seconds[workers - 1] = Now() - started;
      cpu[workers - 1] = ChildrenCpu() - cpu_before;
      pictures[workers - 1] = Pictures(out, log);
      fs::remove(out);
    }
    // Other work on the machine shares the cores by process: a busy
    // machine gives two workers more than one, which the load tells.
    double load = -1;
    // load stays -1 when getloadavg fails; it is only printed.
    getloadavg(&load, 1);
    // The time share is not checked. Because the counts must also match, pictures[0] > 0 rules out
    // a failed count of -1 on either side.
    const bool fine =
        status[0] == 0 && status[1] == 0 && pictures[0] > 0 && pictures[0] == pictures[1];
    std::printf(
        "segments side by side against one run, %s (40 s 640x360, %s s segments, %u cores): "
        "%.2f of one run's time on 2 workers (%.1f s against %.1f s; processor time %.1f s "
        "against %.1f s, load average %.1f); %d/%d pictures%s\n",
        codec.name, kSegmentSeconds, cores, seconds[1] / seconds[0], seconds[1], seconds[0], cpu[1],
        cpu[0], load, pictures[1], pictures[0], fine ? "" : "  FAILED");
    ok = ok && fine;
  }
  fs::remove(log);
  return ok;
}

}  // namespace fp::bench
