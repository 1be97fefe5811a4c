#include "sync.h"

#include <QStandardPaths>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures/fixtures.h"
#include "fixtures/processes.h"

namespace fp::bench {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPeer = "HandBrakeCLI";
constexpr int kRate = 60;
constexpr int kSeconds = 8;
constexpr int kPictures = kRate * kSeconds;
// A white picture and a 50 ms beep at the same instants: near the start and
// near the end, so that a drift shows as well as an offset.
constexpr double kMarks[] = {1.0, 7.0};

struct TTiming {
  int pictures = -1;
  std::vector<double> flashes, beeps;  // seconds, in the output's own time
  std::string error;
};

// Runs the command; what it printed on stdout (or stderr) into text. False
// when it failed.
bool Printed(const std::vector<std::string>& args, const std::string& scratch, bool errors,
             std::string& text) {
  fixtures::TSpawn how;
  how.args = args;
  fs::remove(scratch);
  how.output = errors ? "/dev/null" : scratch;
  how.errors = errors ? scratch : "/dev/null";
  int status = -1;
  try {
    status = fixtures::WaitExit(fixtures::Spawn(how));
  } catch (const std::runtime_error&) {
  }
  text = fixtures::ReadFileText(scratch);
  fs::remove(scratch);
  return status == 0;
}

std::string MakeClip(const std::string& dir) {
  const std::string clip = dir + "/flash60.mp4";
  if (fs::exists(clip)) return clip;
  std::string flash = "drawbox=x=0:y=0:w=iw:h=ih:color=white:t=fill:enable='";
  std::string beep = "aevalsrc='if(";
  for (size_t i = 0; i < std::size(kMarks); ++i) {
    const int at = static_cast<int>(kMarks[i] * kRate);
    flash += (i ? "+" : "") + std::string("eq(n\\,") + std::to_string(at) + ")";
    beep += (i ? "+" : "") + std::string("between(t\\,") + std::to_string(kMarks[i]) + "\\," +
            std::to_string(kMarks[i] + 0.05) + ")";
  }
  flash += "'";
  beep += "\\,sin(2*PI*1000*t)\\,0)':s=48000:d=" + std::to_string(kSeconds);
  const std::string picture = "testsrc2=s=640x360:r=" + std::to_string(kRate) +
                              ":d=" + std::to_string(kSeconds) + "," + flash;
  std::string log;
  if (!Printed({"ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi",
               "-i", picture, "-f", "lavfi", "-i", beep, "-c:v", "libx264", "-preset", "veryfast",
               "-c:a", "aac", "-shortest", clip + ".part.mp4"},
              dir + "/scratch.txt", true, log))
    return {};
  fs::rename(clip + ".part.mp4", clip);
  return clip;
}

// Pictures, the times of the white pictures and of the beeps' onsets.
TTiming Measure(const std::string& path, const std::string& scratch) {
  TTiming t;
  std::string log;
  if (!Printed({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0", path},
               scratch, false, log)) {
    t.error = "ffprobe cannot read it";
    return t;
  }
  t.pictures = std::atoi(log.c_str());
  if (!Printed({"ffmpeg", "-hide_banner", "-nostdin", "-i", path, "-vf",
               "signalstats,metadata=print:key=lavfi.signalstats.YAVG", "-af",
               "silencedetect=n=-30dB:d=0.02", "-f", "null", "-"},
               scratch, true, log)) {
    t.error = "ffmpeg cannot decode it";
    return t;
  }
  static const std::regex frame(R"(pts_time:([0-9.]+))"), bright(R"(YAVG=([0-9.]+))"),
      onset(R"(silence_end: ([0-9.]+))");
  double last_time = -1;
  bool was_bright = false;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (std::regex_search(line, m, frame)) {
      last_time = std::stod(m[1]);
    } else if (std::regex_search(line, m, bright)) {
      const bool now_bright = std::stod(m[1]) > 200;
      if (now_bright && !was_bright) t.flashes.push_back(last_time);
      was_bright = now_bright;
    } else if (std::regex_search(line, m, onset)) {
      const double at = std::stod(m[1]);
      if (at < kSeconds - 0.1) t.beeps.push_back(at);  // not the silence's end at the end
    }
  }
  if (t.flashes.size() != std::size(kMarks) || t.beeps.size() != std::size(kMarks))
    t.error = std::to_string(t.flashes.size()) + " flashes and " + std::to_string(t.beeps.size()) +
              " beeps seen, not " + std::to_string(std::size(kMarks)) + " of each";
  return t;
}

// The beep's offset from its picture at each mark, in milliseconds.
std::string Offsets(const TTiming& t, double& worst_ms) {
  std::string text;
  worst_ms = 0;
  for (size_t i = 0; i < t.flashes.size() && i < t.beeps.size(); ++i) {
    const double ms = (t.beeps[i] - t.flashes[i]) * 1000;
    worst_ms = std::max(worst_ms, std::abs(ms));
    char part[32];
    std::snprintf(part, sizeof part, "%s%+.1f ms", i ? ", " : "", ms);
    text += part;
  }
  return text;
}

std::string OnlyFile(const std::string& folder) {
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.is_regular_file()) files.push_back(entry.path().string());
  return files.size() == 1 ? files[0] : "";
}

struct TSide {
  std::string name;
  std::vector<std::string> args;
  std::string folder;
  fixtures::TEnv env;
};

}  // namespace

bool CompareSync() {
  const std::string dir = fixtures::CacheDir() + "/bench-sync";
  fs::create_directories(dir);
  const std::string clip = MakeClip(dir);
  const char* label = "time: 60 fps flash and beep";
  if (clip.empty()) {
    std::printf("%s: the clip cannot be made\n", label);
    return false;
  }
  const std::string scratch = dir + "/scratch.txt";
  std::vector<TSide> sides;
  // Ours as the program runs it: H.264 in Matroska and H.265 in MP4, at the
  // source's own size.
  for (const char* profile : {"139", "133"})
    sides.push_back({std::string("ours (profile ") + profile + ")",
                     {fixtures::BinDir() + "/framepress", "--convert", "--profile", profile,
                      "--size", "original", "--output", dir + "/ours" + profile, clip},
                     dir + "/ours" + profile,
                     {{"XDG_CONFIG_HOME", dir + "/config"}, {"HOME", dir + "/home"}}});
  const bool have_peer = !QStandardPaths::findExecutable(kPeer).isEmpty();
  if (have_peer)
    sides.push_back({kPeer, {kPeer, "-i", clip, "-o", dir + "/peer/out.mkv"}, dir + "/peer", {}});
  else
    std::printf("%s: the peer is skipped: %s is not installed (not on PATH)\n", label, kPeer);

  bool ok = true;
  std::string line = std::string(label) + " (" + std::to_string(kPictures) + " pictures): ";
  for (size_t i = 0; i < sides.size(); ++i) {
    TSide& side = sides[i];
    fs::remove_all(side.folder);
    fs::create_directories(side.folder);
    for (const auto& [variable, folder] : side.env) fs::create_directories(folder);
    fixtures::TSpawn how;
    how.args = side.args;
    how.errors = "/dev/null";
    how.env = side.env;
    const int status = fixtures::WaitExit(fixtures::Spawn(how));
    const std::string output = OnlyFile(side.folder);
    TTiming t;
    if (status != 0 || output.empty())
      t.error = "it made no output";
    else
      t = Measure(output, scratch);
    double worst_ms = 0;
    const std::string offsets = Offsets(t, worst_ms);
    char part[200];
    std::snprintf(part, sizeof part, "%s%s %d pictures, sound %s", i ? "; " : "",
                  side.name.c_str(), t.pictures, offsets.c_str());
    line += part;
    if (!t.error.empty()) line += " (" + t.error + ")";
    // Ours must keep every picture, the sound within one of them.
    if (i < 2) ok = ok && t.error.empty() && t.pictures == kPictures && worst_ms <= 1000.0 / kRate;
  }
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  for (const TSide& side : sides) fs::remove_all(side.folder);
  return ok;
}

}  // namespace fp::bench
