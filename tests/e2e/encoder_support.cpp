/*
 * Runs commands for the encoder's end-to-end tests and reads back what they print. TProcess starts
 * a command in a process group of its own, with stdout and stderr logged together to one file
 * under the fixture cache, and its output is read back from that file. Run wraps one TProcess
 * waited on once, and the probing helpers build an ffmpeg, ffprobe or register.dat command line,
 * run it and parse the combined output. TProcess and TScratchDir remove the log and folder they
 * created when destroyed, and TProcess kills its whole group first.
 */
#include "encoder_support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

#include "fixtures/fixtures.h"

namespace fp::e2e {
namespace {

namespace fs = std::filesystem;

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Names stay distinct across test processes running side by side through the pid, and within one
// process through the counter, e.g. "run-4711-0", then "run-4711-1".
std::string UniqueName(const std::string& prefix) {
  static int counter = 0;
  return prefix + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

}  // namespace

TProcess::TProcess(const std::vector<std::string>& args, const TEnv& env) {
  fs::create_directories(fixtures::CacheDir() + "/logs");
  log_ = fixtures::CacheDir() + "/logs/" + UniqueName("run-") + ".log";

  // Wait measures its timeout from this moment, not from when Wait is called, so time spent in
  // WaitForOutput counts against it.
  started_ = Now();
  fixtures::TSpawn how;
  how.args = args;
  how.output = log_;
  how.env = env;
  how.own_group = true;
  pid_ = fixtures::Spawn(how);
  // With own_group set the child leads its own group, so the group id equals its pid, and
  // kill(-group_) reaches ffmpeg and any other children too.
  group_ = pid_;
}

TProcess::~TProcess() {
  // Whatever is left of the group goes too, so a failing test leaks nothing.
  if (group_ > 0) kill(-group_, SIGKILL);
  if (pid_ > 0) waitpid(pid_, nullptr, 0);
  fs::remove(log_);
}

std::string TProcess::Output() const {
  return fixtures::ReadFileText(log_);
}

// Polls every 5 ms; once the timeout is passed the whole group gets SIGKILL and the leader is
// reaped, so the status becomes 128 + 9 = 137.
TRunResult TProcess::Wait(double timeout) {
  TRunResult result;
  int status = 0;
  while (pid_ > 0) {
    pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) break;
    if (Now() - started_ > timeout) {
      kill(-pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // A signal death maps to 128 + signal, e.g. SIGTERM (15) gives 143 and SIGINT (2) gives 130. A
  // second Wait finds pid_ at -1, skips this and returns the status kept from the first call.
  if (pid_ > 0) status_ = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
  pid_ = -1;
  result.status = status_;
  result.seconds = Now() - started_;
  result.out = Output();
  return result;
}

bool TProcess::WaitForOutput(const std::string& text, double timeout) {
  double until = Now() + timeout;
  while (Now() < until) {
    // Rereads the whole log on each poll, so text printed in any earlier poll still counts.
    if (Output().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

TRunResult Run(const std::vector<std::string>& argv, const TEnv& env, double timeout) {
  TProcess process(argv, env);
  return process.Wait(timeout);
}

TRunResult Probe(const std::string& path) {
  return Run({fixtures::EncoderPath(), "-i", path});
}

TRunResult Convert(const std::string& input, const std::vector<std::string>& options,
                   const std::string& output, const TEnv& env) {
  std::vector<std::string> argv = {fixtures::EncoderPath(), "-y", "-i", input};
  argv.insert(argv.end(), options.begin(), options.end());
  argv.push_back(output);
  return Run(argv, env);
}

std::map<std::string, std::string> Ffprobe(const std::string& path, const std::string& streams,
                                           const std::string& entries) {
  std::vector<std::string> argv = {"ffprobe", "-v", "error"};
  if (!streams.empty()) argv.insert(argv.end(), {"-select_streams", streams});
  // The "file:" prefix keeps a path holding a colon from being read as a protocol name;
  // default=nw=1 prints bare key=value lines.
  argv.insert(argv.end(), {"-show_entries", entries, "-of", "default=nw=1", "file:" + path});
  TRunResult r = Run(argv);
  std::map<std::string, std::string> values;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    size_t eq = line.find('=');
    // emplace leaves an existing key untouched, so with several matching streams the first value
    // of each key wins.
    if (eq != std::string::npos) values.emplace(line.substr(0, eq), line.substr(eq + 1));
  }
  return values;
}

std::string Frame(const std::string& path, double seconds) {
  TRunResult r =
      Run({"ffmpeg", "-v", "error", "-ss", std::to_string(seconds), "-i", "file:" + path,
           "-frames:v", "1", "-vf", "scale=720:576,format=gray", "-f", "rawvideo", "pipe:1"});
  // A gray frame at 720x576 is 414720 bytes; a short or failed read gives the empty string.
  return r.out.size() == 720u * 576u ? r.out : std::string();
}

double ToneHz(const std::string& path, double start, double duration) {
  const std::string rate = Ffprobe(path, "a:0", "stream=sample_rate")["sample_rate"];
  if (rate.empty()) return -1;
  TRunResult r =
      Run({"ffmpeg", "-v", "info", "-nostats", "-i", "file:" + path, "-map", "0:a:0", "-af",
           "atrim=start=" + std::to_string(start) + ":duration=" + std::to_string(duration) +
               ",astats=measure_overall=none",
           "-f", "null", "-"});
  const size_t at = r.out.find("Zero crossings rate: ");
  if (at == std::string::npos) return -1;
  // "Zero crossings rate: " is 21 characters long, so atof reads the number right after it. A sine
  // crosses zero twice per cycle, so for example a rate of 0.02 at 48000 Hz gives 0.02 × 48000 / 2
  // = 480 Hz.
  return std::atof(r.out.c_str() + at + 21) * std::atof(rate.c_str()) / 2;
}

double Duration(const std::string& path) {
  const std::string value = Ffprobe(path, "", "format=duration")["duration"];
  return value.empty() ? -1 : std::atof(value.c_str());
}

std::vector<double> ChapterStarts(const std::string& path) {
  const TRunResult r = Run({"ffprobe", "-v", "error", "-show_entries", "chapter=start_time", "-of",
                            "csv=p=0", "file:" + path});
  std::vector<double> starts;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) starts.push_back(std::atof(line.c_str()));
  return starts;
}

uint32_t MeanColour(const std::string& path, double seconds) {
  const TRunResult r = Run({"ffmpeg", "-v", "error", "-ss", std::to_string(seconds), "-i",
                            "file:" + path, "-frames:v", "1", "-vf", "scale=1:1:flags=area",
                            "-pix_fmt", "rgb24", "-f", "rawvideo", "pipe:1"});
  // Every real colour fits in 24 bits, so 0xFFFFFFFF cannot be mistaken for one.
  if (r.out.size() != 3) return 0xFFFFFFFF;
  return static_cast<uint8_t>(r.out[0]) << 16 | static_cast<uint8_t>(r.out[1]) << 8 |
         static_cast<uint8_t>(r.out[2]);
}

int ColourDistance(uint32_t a, uint32_t b) {
  int most = 0;
  // Takes the largest channel gap, not a sum: 0x102030 against 0x152010 gives gaps 5, 0 and 32, so
  // the result is 32.
  for (int shift : {16, 8, 0})
    most = std::max(
        most, std::abs(static_cast<int>(a >> shift & 0xff) - static_cast<int>(b >> shift & 0xff)));
  return most;
}

TScratchDir::TScratchDir() {
  path_ = fixtures::CacheDir() + "/scratch/" + UniqueName("dir-");
  // Removes whatever an earlier run left under the same name before creating the folder.
  fs::remove_all(path_);
  fs::create_directories(path_);
}

TScratchDir::~TScratchDir() {
  std::error_code ec;
  // The error_code form keeps a failed removal from throwing out of the destructor.
  fs::remove_all(path_, ec);
}

std::vector<std::string> TScratchDir::Names() const {
  std::vector<std::string> names;
  // directory_iterator throws when the folder is gone, so the folder must still exist when this is
  // called.
  for (const auto& entry : fs::directory_iterator(path_)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> CrPieces(const std::string& text) {
  std::vector<std::string> pieces;
  size_t start = 0;
  // Only text ending in CR becomes a piece: "a\rb\rc" gives {"a", "b"}, and text with no CR gives
  // none.
  for (size_t cr; (cr = text.find('\r', start)) != std::string::npos; start = cr + 1)
    pieces.push_back(text.substr(start, cr - start));
  return pieces;
}

std::vector<std::string> BatchCommand(const std::string& name, const std::string& config_home,
                                      const std::vector<std::string>& args) {
  // env drops the display variables so no display can be found, then runs the program with
  // XDG_CONFIG_HOME pointing at config_home.
  std::vector<std::string> argv = {"env",
                                   "-u",
                                   "DISPLAY",
                                   "-u",
                                   "WAYLAND_DISPLAY",
                                   "-u",
                                   "QT_QPA_PLATFORM",
                                   "XDG_CONFIG_HOME=" + config_home,
                                   fixtures::BinDir() + "/" + name};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

}  // namespace fp::e2e
