// Probe mode ("register.dat -i PATH"): reads the file's streams with
// libavformat and prints a banner in ffmpeg's dialect for the program's parsers.
#pragma once

#include <string>

namespace encoder {

// Prints the banner (or one error line) and returns the exit status, which is
// 1 either way, as ffmpeg's is when it is given an input and no output.
int RunProbe(const std::string& path);

struct TSourceFacts {
  bool has_audio = true;  // true when it cannot be told
  double seconds = -1;    // the duration; negative when unknown
};
// What a conversion needs to know of its input file before and after.
TSourceFacts ReadSourceFacts(const std::string& path);

// The muxer ffmpeg would pick for output by its name, or empty.
std::string MuxerFor(const std::string& output);

// Why path cannot be read as an input file (a FIFO, a device, a folder, a
// missing file), or empty for a regular file.
std::string NotARegularFile(const std::string& path);

}  // namespace encoder
