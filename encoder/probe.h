// Probe mode ("register.dat -i PATH"): reads the file's streams with
// libavformat and prints a banner in ffmpeg's dialect for the program's parsers.
#pragma once

#include <string>

namespace encoder {

// Prints the banner (or one error line) and returns the exit status, which is
// 1 either way, as ffmpeg's is when it is given an input and no output.
int RunProbe(const std::string& path);

// Whether a file holds an audio stream; true when that cannot be told.
bool HasAudioStream(const std::string& path);

}  // namespace encoder
