// Running register.dat, ffmpeg and ffprobe from the encoder's end-to-end tests.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "fixtures/processes.h"

namespace fp::e2e {

using fixtures::LiveProcessesInGroup;
using fixtures::TEnv;

struct TRunResult {
  int status = -1;  // exit status, or 128 + signal
  std::string out;  // stdout and stderr together, as the program reads them
  double seconds = 0;
};

// A process whose stdout and stderr go into one file, in a process group of
// its own (as the program starts its encoder).
class TProcess {
 public:
  TProcess(const std::vector<std::string>& argv, const TEnv& env = {});
  ~TProcess();
  pid_t pid() const { return pid_; }
  // What it printed so far.
  std::string Output() const;
  // Waits up to timeout seconds; a process still running then is killed
  // with its group, and the status tells the SIGKILL.
  TRunResult Wait(double timeout = 120);
  // Waits until the output holds text; false after timeout seconds.
  bool WaitForOutput(const std::string& text, double timeout);

 private:
  pid_t pid_ = -1;
  pid_t group_ = -1;
  std::string log_;
  double started_ = 0;
  int status_ = -1;
};

TRunResult Run(const std::vector<std::string>& argv, const TEnv& env = {}, double timeout = 120);

// The program of the program folder under name ("framepress",
// "framepress-dvd") as the batch front: no display to be had, settings in
// config_home, then args.
std::vector<std::string> BatchCommand(const std::string& name, const std::string& config_home,
                                      const std::vector<std::string>& args = {});

// register.dat -i path
TRunResult Probe(const std::string& path);
// register.dat -y -i input <options> output
TRunResult Convert(const std::string& input, const std::vector<std::string>& options,
                   const std::string& output, const TEnv& env = {});

// ffprobe's entries ("stream=width,height" ...) of the selected stream
// ("v:0", "a:0", or "" for the format), first value of each key.
std::map<std::string, std::string> Ffprobe(const std::string& path, const std::string& streams,
                                           const std::string& entries);

// The grey levels of the frame at seconds, scaled to 720x576 (a DVD's
// picture), one byte a pixel; empty when there is no frame.
std::string Frame(const std::string& path, double seconds);

// The pitch of the first audio channel in Hz from start for duration
// seconds, from how often it crosses zero; by default past the first half
// second (where encoders leave their pre-roll): enough to tell the
// fixtures' sine tones apart. -1 without audio.
double ToneHz(const std::string& path, double start = 0.5, double duration = 1.5);

// The file's duration in seconds as ffprobe tells it; -1 when it does not.
double Duration(const std::string& path);

// The start times of the file's chapter markers, in seconds.
std::vector<double> ChapterStarts(const std::string& path);

// The picture's mean colour at seconds, 0xRRGGBB; 0xFFFFFFFF without one.
uint32_t MeanColour(const std::string& path, double seconds);

// The largest difference of the two colours' channels.
int ColourDistance(uint32_t a, uint32_t b);

// A fresh folder under the fixture cache, removed at the end.
class TScratchDir {
 public:
  TScratchDir();
  ~TScratchDir();
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  // File names in the folder, hidden ones included, sorted.
  std::vector<std::string> Names() const;

 private:
  std::string path_;
};

// Splits text at CR, as the program's parsers do; a trailing piece without
// CR is dropped.
std::vector<std::string> CrPieces(const std::string& text);

}  // namespace fp::e2e
