#include "quality.h"

#include <QStandardPaths>
#include <QString>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/clips.h"
#include "fixtures/fixtures.h"
#include "fixtures/processes.h"
#include "timing.h"

namespace fp::bench {
namespace {

namespace fs = std::filesystem;

constexpr int kRounds = 3;
constexpr int kFrames = 1500;  // 60 s at 25 fps
constexpr double kMaxBitrateOff = 3;  // percent of the target
constexpr const char* kPeer = "HandBrakeCLI";

// One line of the comparison: a profile's job as the program runs it on the
// reference clip, against plain ffmpeg at its encoder's defaults and the
// peer at its own, all at 640x480 and the profile's video bitrate.
struct TLine {
  const char* label;
  const char* profile;
  std::vector<std::string> choices;  // --size and the like; none: the profile's defaults
  double target_kbits;
  // What the profile asks of the encoder with those choices.
  std::vector<std::pair<std::string, std::string>> expected_job;
  std::vector<std::string> ffmpeg_codec;  // the video and audio encoders of plain ffmpeg
  std::vector<std::string> peer_codec;    // HandBrakeCLI's video encoder, none for its default
  const char* extension;                  // of the outputs of ffmpeg and the peer
  double max_time_to_peer;
  bool psnr_to_peer;  // PSNR-Y at least the peer's, as well as SSIM
};

const std::vector<TLine>& Lines() {
  static const std::vector<TLine> lines = {
      // Profile 122 with its default choices (640x480, Normal).
      {"quality 720p -> 640x480 at 1598 kbit/s",
       "122",
       {},
       1598,
       {{"-s", "640x480"}, {"-b", "1598000"}, {"-ab", "128000"}},
       {"-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac"},
       {},
       ".mp4",
       0.85,
       false},
      // H.265 in MP4 at 640x480, Normal: 480 x 2.22 kbit/s.
      {"quality H.265 720p -> 640x480 at 1066 kbit/s",
       "133",
       {"--size", "640x480", "--quality", "normal", "--audio", "normal"},
       1066,
       {{"-s", "640x480"}, {"-b", "1066000"}, {"-ab", "128000"}, {"-vcodec", "libx265"}},
       {"-c:v", "libx265", "-pix_fmt", "yuv420p", "-c:a", "aac"},
       {"-e", "x265"},
       ".mp4",
       0.85,
       true},
      // AV1 in MP4 at the same size and rate.
      {"quality AV1 720p -> 640x480 at 1066 kbit/s",
       "135",
       {"--size", "640x480", "--quality", "normal", "--audio", "normal"},
       1066,
       {{"-s", "640x480"}, {"-b", "1066000"}, {"-ab", "128000"}, {"-vcodec", "libsvtav1"}},
       {"-c:v", "libsvtav1", "-pix_fmt", "yuv420p", "-c:a", "aac"},
       {"-e", "svt_av1"},
       ".mp4",
       1.0,
       true},
  };
  return lines;
}

struct TEncoder {
  std::string name;
  std::vector<std::string> args;
  std::string folder;  // emptied before each run; the output is the one file it holds
  fixtures::TEnv env;  // each names a folder, made afresh for each run
};

struct TResult {
  std::string output;
  double seconds = 0;
  uintmax_t bytes = 0;
  double kbits = 0;  // the video stream's
  double ssim_all = 0, ssim_y = 0, psnr_y = 0;
};

// What the command wrote to stdout (or to stderr); none when it failed.
std::optional<std::string> TextOf(const std::vector<std::string>& args, bool from_errors,
                                  const std::string& scratch) {
  fs::remove(scratch);
  fixtures::TSpawn how;
  how.args = args;
  how.output = from_errors ? "/dev/null" : scratch;
  how.errors = from_errors ? scratch : "/dev/null";
  int status;
  try {
    status = fixtures::WaitExit(fixtures::Spawn(how));
  } catch (const std::runtime_error&) {
    return std::nullopt;
  }
  std::string text = fixtures::ReadFileText(scratch);
  fs::remove(scratch);
  if (status != 0) return std::nullopt;
  return text;
}

std::vector<std::string> CommandLine(pid_t pid) {
  std::vector<std::string> args;
  std::istringstream text(fixtures::ReadFileText("/proc/" + std::to_string(pid) + "/cmdline"));
  for (std::string arg; std::getline(text, arg, '\0');) args.push_back(arg);
  return args;
}

// The encoder job's command line, caught while it runs: the register.dat
// process that names the output folder. Empty when none was seen.
std::vector<std::string> WatchJob(const std::string& folder, const std::atomic<bool>& ended) {
  while (!ended) {
    for (const fixtures::TProcessId& process : fixtures::ProcessesWith(folder)) {
      std::vector<std::string> args = CommandLine(process.pid);
      if (!args.empty() && fs::path(args[0]).filename() == "register.dat") return args;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return {};
}

std::string WrongJob(const TLine& line, const std::vector<std::string>& args) {
  if (args.empty()) return "its encoder job was not seen running";
  std::string missing;
  for (const auto& [option, value] : line.expected_job) {
    bool found = false;
    for (size_t i = 0; i + 1 < args.size(); ++i)
      found = found || (args[i] == option && args[i + 1] == value);
    if (!found) missing += " " + option + " " + value;
  }
  if (missing.empty()) return "";
  std::string shown;
  for (const std::string& arg : args) shown += " " + arg;
  return "its encoder job lacks" + missing + ":" + shown;
}

// One timed run; the job's command line is checked when asked.
double RunOnce(const TLine& line, TEncoder& e, bool check_job, std::string& wrong_job) {
  fs::remove_all(e.folder);
  fs::create_directories(e.folder);
  for (const auto& [variable, folder] : e.env) {
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  if (!check_job) return TimeRun(e.args, true, e.env);
  std::atomic<bool> ended{false};
  auto watch = std::async(std::launch::async, WatchJob, e.folder, std::cref(ended));
  const double seconds = TimeRun(e.args, true, e.env);
  ended = true;
  wrong_job = WrongJob(line, watch.get());
  return seconds;
}

std::string OnlyFile(const std::string& folder) {
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.is_regular_file()) files.push_back(entry.path().string());
  return files.size() == 1 ? files[0] : "";
}

// SSIM and PSNR-Y against the source scaled to 640x480 by one scaler for all,
// and the video bitrate; the reason when they cannot be had.
std::string Measure(const std::string& clip, const std::string& scratch, TResult& r) {
  const std::optional<std::string> probe =
      TextOf({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
              "stream=width,height,bit_rate", "-of", "default=noprint_wrappers=1", r.output},
             false, scratch);
  if (!probe) return "ffprobe cannot read it";
  std::map<std::string, std::string> fields;
  std::istringstream lines(*probe);
  for (std::string line; std::getline(lines, line);)
    if (const size_t eq = line.find('='); eq != std::string::npos)
      fields[line.substr(0, eq)] = line.substr(eq + 1);
  if (fields["width"] != "640" || fields["height"] != "480")
    return "its picture is " + fields["width"] + "x" + fields["height"] + ", not 640x480";
  r.kbits = std::atof(fields["bit_rate"].c_str()) / 1000;
  r.bytes = fs::file_size(r.output);

  const std::optional<std::string> log =
      TextOf({"ffmpeg", "-hide_banner", "-nostdin", "-i", r.output, "-i", clip, "-lavfi",
              "[1:v]scale=640:480:flags=spline+accurate_rnd+full_chroma_int,setpts=PTS-STARTPTS,"
              "split[r1][r2];[0:v]setpts=PTS-STARTPTS,split[d1][d2];[d1][r1]ssim;[d2][r2]psnr",
              "-an", "-f", "null", "-"},
             true, scratch);
  if (!log) return "the metrics run failed";
  static const std::regex ssim(R"(SSIM Y:([0-9.]+) .*All:([0-9.]+))"),
      psnr(R"(PSNR y:([0-9.]+|inf))"), frame(R"(frame= *([0-9]+))");
  std::smatch m;
  if (!std::regex_search(*log, m, ssim)) return "no SSIM in the metrics run";
  r.ssim_y = std::stod(m[1]);
  r.ssim_all = std::stod(m[2]);
  if (!std::regex_search(*log, m, psnr)) return "no PSNR in the metrics run";
  r.psnr_y = m[1] == "inf" ? INFINITY : std::stod(m[1]);
  int frames = -1;
  for (auto it = std::sregex_iterator(log->begin(), log->end(), frame);
       it != std::sregex_iterator(); ++it)
    frames = std::stoi((*it)[1]);
  if (frames != kFrames)
    return "the metrics saw " + std::to_string(frames) + " frames, not " + std::to_string(kFrames);
  return "";
}

double PercentOff(const TLine& line, double kbits) {
  return (kbits / line.target_kbits - 1) * 100;
}

bool CompareLine(const TLine& line_def) {
  const TLine& q = line_def;
  const std::string clip = fixtures::Clip("reference_720p.mp4");
  const std::string dir = fixtures::CacheDir() + "/bench-quality";
  const std::string scratch = dir + "/scratch.txt";
  const bool have_peer = !QStandardPaths::findExecutable(kPeer).isEmpty();
  const char* label = q.label;
  const std::string kbits = std::to_string(static_cast<int>(q.target_kbits));

  // Ours as the program runs it, with no stored choices: the profile's
  // defaults but for the choices named; stretched to 640x480 as the others are.
  std::vector<std::string> ours_run = {fixtures::BinDir() + "/framepress", "--convert",
                                       "--profile", q.profile, "--stretch", "--output",
                                       dir + "/ours"};
  ours_run.insert(ours_run.end(), q.choices.begin(), q.choices.end());
  ours_run.push_back(clip);
  std::vector<std::string> plain = {"ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error",
                                    "-y",     "-i",           clip,       "-s",        "640x480",
                                    "-r",     "25",           "-b:v",     kbits + "k"};
  plain.insert(plain.end(), q.ffmpeg_codec.begin(), q.ffmpeg_codec.end());
  plain.insert(plain.end(), {"-b:a", "128k", "-ar", "44100", "-ac", "2",
                             dir + "/ffmpeg/out" + q.extension});
  std::vector<TEncoder> encoders = {
      {std::string("ours (profile ") + q.profile + ")",
       ours_run,
       dir + "/ours",
       {{"XDG_CONFIG_HOME", dir + "/config"}, {"HOME", dir + "/home"}}},
      {"ffmpeg", plain, dir + "/ffmpeg", {}}};
  if (have_peer) {
    std::vector<std::string> peer = {kPeer, "-i", clip, "-o", dir + "/peer/out" + q.extension,
                                     "-w",  "640", "-l", "480", "-b", kbits};
    peer.insert(peer.end(), q.peer_codec.begin(), q.peer_codec.end());
    encoders.push_back({kPeer, peer, dir + "/peer", {}});
  } else {
    std::printf("%s: the peer is skipped: %s is not installed (not on PATH)\n", label, kPeer);
  }
  std::fflush(stdout);

  TimeRun({"cat", clip});  // into the page cache, for every encoder alike
  const size_t n = encoders.size();
  std::vector<std::vector<double>> seconds(n);
  std::vector<double> to_ffmpeg, to_peer;
  std::string wrong_job;
  for (int round = 0; round < kRounds; ++round) {
    // Each round starts with another encoder.
    for (size_t k = 0; k < n; ++k) {
      const size_t i = (round + k) % n;
      const double took = RunOnce(q, encoders[i], round == 0 && i == 0, wrong_job);
      if (took < 0) {
        std::printf("%s: %s failed\n", label, encoders[i].name.c_str());
        fs::remove_all(dir);
        return false;
      }
      seconds[i].push_back(took);
    }
    to_ffmpeg.push_back(seconds[0].back() / seconds[1].back());
    if (have_peer) to_peer.push_back(seconds[0].back() / seconds[2].back());
  }

  // The outputs are the same each round: one measure of the last.
  std::vector<TResult> results(n);
  bool ok = wrong_job.empty();
  if (!ok) std::printf("%s: ours: %s\n", label, wrong_job.c_str());
  for (size_t i = 0; i < n; ++i) {
    TResult& r = results[i];
    r.seconds = Median(seconds[i]);
    r.output = OnlyFile(encoders[i].folder);
    const std::string error = r.output.empty() ? "not one output file" : Measure(clip, scratch, r);
    if (!error.empty()) {
      std::printf("%s: %s: %s\n", label, encoders[i].name.c_str(), error.c_str());
      ok = false;
      continue;
    }
    std::printf(
        "%s, %s: %.2f s median, %.1f MB, video %.0f kbit/s (%+.1f%%), SSIM %.4f (Y %.4f), "
        "PSNR-Y %.2f dB\n",
        label, encoders[i].name.c_str(), r.seconds, r.bytes / 1e6, r.kbits, PercentOff(q, r.kbits),
        r.ssim_all, r.ssim_y, r.psnr_y);
  }
  std::fflush(stdout);
  fs::remove_all(dir);
  if (!ok) return false;

  const TResult& ours = results[0];
  const TResult& plain_result = results[1];
  const double off = PercentOff(q, ours.kbits);
  std::string line = label + std::string(": ");
  char part[300];
  if (have_peer) {
    const TResult& peer = results[2];
    std::snprintf(part, sizeof part,
                  "time/peer %.2f (limit %.2f), SSIM %.4f vs peer %.4f, PSNR-Y %.2f vs %.2f dB; ",
                  Median(to_peer), q.max_time_to_peer, ours.ssim_all, peer.ssim_all, ours.psnr_y,
                  peer.psnr_y);
    line += part;
    ok = Median(to_peer) <= q.max_time_to_peer && ours.ssim_all >= peer.ssim_all &&
         (!q.psnr_to_peer || ours.psnr_y >= peer.psnr_y);
  }
  std::snprintf(part, sizeof part,
                "time/ffmpeg %.2f, SSIM %.4f vs ffmpeg %.4f, PSNR-Y %.2f vs %.2f dB; "
                "bitrate %+.1f%% of target (limit %.0f%%)",
                Median(to_ffmpeg), ours.ssim_all, plain_result.ssim_all, ours.psnr_y,
                plain_result.psnr_y, off, kMaxBitrateOff);
  line += part;
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  return ok && std::abs(off) <= kMaxBitrateOff;
}

}  // namespace

bool CompareQuality(const std::string& codec) {
  static const char* const kCodecs[] = {"h264", "h265", "av1"};
  bool ok = true;
  bool known = false;
  for (size_t i = 0; i < Lines().size(); ++i) {
    if (!codec.empty() && codec != kCodecs[i]) continue;
    known = true;
    ok = CompareLine(Lines()[i]) && ok;
  }
  if (!known) std::printf("quality: no line for \"%s\" (h264, h265 or av1)\n", codec.c_str());
  return ok && known;
}

}  // namespace fp::bench
