/*
 * Measures how well a job resumes. A 40 s test clip, made once and cached, is encoded at 1500
 * kbit/s straight through. Then the same job is started in its own process group, killed when its
 * log reports 70% of the clip, and run again with the same output path. Every run gets a
 * four-second segment length through the environment. The restarted run's wall time as a share of
 * the uninterrupted one's is checked against fixed limits, along with both outputs' SSIM against
 * the clip, their picture counts and their video bitrates.
 */
#include "resume.h"

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/fixtures.h"
#include "fixtures/processes.h"
#include "timing.h"

namespace fp::bench {
namespace {

namespace fs = std::filesystem;

// The clip's length in seconds; the kill point below is measured against it: 0.7 x 40 = 28 s.
constexpr int kSeconds = 40;
constexpr const char* kSegmentSeconds = "4";  // ten segments instead of a film's hour
constexpr double kKillAt = 0.7;
constexpr double kGoal = 0.45;

}  // namespace

std::string ResumeClip(const std::string& dir) {
  const std::string clip = dir + "/testcard40.mp4";
  // An existing clip is reused as is. Since ffmpeg writes to a side name that is only renamed to
  // this one after it succeeds, a file under this name is always a finished one.
  if (fs::exists(clip)) return clip;
  const std::string length = std::to_string(kSeconds);
  if (RunLogged({"ffmpeg",    "-hide_banner",
                 "-nostdin",  "-loglevel",
                 "error",     "-y",
                 "-f",        "lavfi",
                 "-i",        "testsrc2=s=640x360:r=30:d=" + length + ",noise=alls=4:allf=t",
                 "-f",        "lavfi",
                 "-i",        "sine=frequency=1000:sample_rate=48000:d=" + length,
                 "-c:v",      "libx264",
                 "-crf",      "16",
                 "-preset",   "veryfast",
                 "-c:a",      "aac",
                 "-shortest", clip + ".part.mp4"},
                dir + "/clip.log") != 0)
    return {};
  fs::rename(clip + ".part.mp4", clip);
  return clip;
}

namespace {

// SSIM (All) of path's picture against the source's; negative when it
// cannot be told.
double Ssim(const std::string& path, const std::string& source, const std::string& log) {
  // The exit status is not checked: a failed run leaves no SSIM line in the log, and that gives
  // -1.
  RunLogged(
      {"ffmpeg", "-hide_banner", "-nostdin", "-i", path, "-i", source, "-lavfi",
       "[0:v]setpts=PTS-STARTPTS[a];[1:v]setpts=PTS-STARTPTS[b];[a][b]ssim", "-f", "null", "-"},
      log);
  static const std::regex all(R"(SSIM .*All:([0-9.]+))");
  std::smatch m;
  const std::string text = fixtures::ReadFileText(log);
  return std::regex_search(text, m, all) ? std::stod(m[1]) : -1;
}

// Pictures and video bitrate in kbit/s.
std::pair<int, double> Counted(const std::string& path, const std::string& log) {
  RunLogged({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
             "stream=nb_read_frames,bit_rate", "-of", "default=nw=1", path},
            log);
  const std::string text = fixtures::ReadFileText(log);
  std::smatch m;
  // Either value stays -1 when ffprobe's output lacks it.
  int pictures = -1;
  double rate = -1;
  if (std::regex_search(text, m, std::regex(R"(nb_read_frames=([0-9]+))")))
    pictures = std::stoi(m[1]);
  if (std::regex_search(text, m, std::regex(R"(bit_rate=([0-9]+))"))) rate = std::stod(m[1]) / 1000;
  return {pictures, rate};
}

}  // namespace

bool CompareResume() {
  const std::string dir = fixtures::CacheDir() + "/bench-resume";
  fs::create_directories(dir);
  const char* label = "resume: 40 s 640x360 job killed at 70% and run again";
  const std::string clip = ResumeClip(dir);
  if (clip.empty()) {
    std::printf("%s: the clip cannot be made\n", label);
    return false;
  }
  const fixtures::TEnv env = {{"FRAMEPRESS_SEGMENT_SECONDS", kSegmentSeconds}};
  // Every run uses this command and differs only in output path, so the killed run and its restart
  // write to the same file.
  const auto job = [&](const std::string& output) {
    return std::vector<std::string>{fixtures::EncoderPath(),
                                    "-y",
                                    "-i",
                                    clip,
                                    "-vcodec",
                                    "libx264",
                                    "-b",
                                    "1500k",
                                    "-acodec",
                                    "aac",
                                    "-ab",
                                    "128k",
                                    output};
  };
  const std::string whole = dir + "/whole.mp4", resumed = dir + "/resumed.mp4";
  fs::remove(whole);
  fs::remove(resumed);
  const std::string log = dir + "/run.log";

  double started = Now();
  // The uninterrupted run comes first; its time sets the watch timeout below and is the share's
  // denominator.
  const int whole_status = RunLogged(job(whole), log, env);
  const double whole_seconds = Now() - started;

  // The same job, its group killed outright once its progress tells 70%.
  fixtures::TSpawn how;
  how.args = job(resumed);
  how.output = log;
  how.env = env;
  // The job gets its own group so that kill with a negative pid below reaches every process in
  // that group, not just the first.
  how.own_group = true;
  const pid_t killed = fixtures::Spawn(how);
  // Polls the log every 20 ms for up to ten times the uninterrupted run's length. The number right
  // after the last "time=" is read with atof and compared with 28. If it never gets there, the job
  // is killed at the timeout anyway.
  for (const double until = Now() + 10 * whole_seconds; Now() < until;) {
    const std::string text = fixtures::ReadFileText(log);
    const size_t at = text.rfind("time=");
    if (at != std::string::npos && std::atof(text.c_str() + at + 5) >= kKillAt * kSeconds) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(-killed, SIGKILL);
  // Reaps the killed process before the restart, so the two runs never overlap.
  fixtures::WaitExit(killed);
  started = Now();
  const int resumed_status = RunLogged(job(resumed), log, env);
  const double resumed_seconds = Now() - started;
  if (whole_status != 0 || resumed_status != 0) {
    std::printf("%s: a run failed (%d, %d)\n", label, whole_status, resumed_status);
    return false;
  }

  const double share = resumed_seconds / whole_seconds;
  const double ssim_whole = Ssim(whole, clip, log), ssim_resumed = Ssim(resumed, clip, log);
  const auto [whole_pictures, whole_rate] = Counted(whole, log);
  const auto [resumed_pictures, resumed_rate] = Counted(resumed, log);
  fs::remove(log);
  // All four limits must hold. The share must be at most 0.45, the two SSIMs within 0.003 of each
  // other, and the picture counts at most one apart. The restarted run's video bitrate must be
  // within 3% of the whole one's, e.g. 1545 against 1500 kbit/s is exactly 3%.
  const bool ok = share <= kGoal && std::abs(ssim_whole - ssim_resumed) <= 0.003 &&
                  std::abs(whole_pictures - resumed_pictures) <= 1 &&
                  std::abs(resumed_rate / whole_rate - 1) <= 0.03;
  std::printf(
      "%s (%s s segments): %.2f of an uninterrupted run's time (%.1f s of %.1f s; goal <= %.2f); "
      "SSIM %.4f uninterrupted, %.4f resumed; %d/%d pictures; video %.0f/%.0f kbit/s%s\n",
      label, kSegmentSeconds, share, resumed_seconds, whole_seconds, kGoal, ssim_whole,
      ssim_resumed, whole_pictures, resumed_pictures, whole_rate, resumed_rate,
      ok ? "" : "  FAILED");
  return ok;
}

}  // namespace fp::bench
