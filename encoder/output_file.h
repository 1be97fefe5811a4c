// The output file: ffmpeg writes a hidden temporary file beside it, which
// becomes the output only when the conversion succeeds, and never in place
// of a file that exists.
#pragma once

#include <string>

namespace encoder {

struct TOutputName {
  std::string dir;   // "" or ending in "/"
  std::string stem;  // file name without extension
  std::string ext;   // from the last ".", or ""
};

TOutputName SplitOutputName(const std::string& path);

// "dir/.stem.part-<pid>.ext": hidden, and the extension still tells ffmpeg
// the container.
std::string TemporaryNameFor(const std::string& output);

// Creates path exclusively, which also tells whether the folder is writable.
// Returns 0 or the errno.
int ReserveFile(const std::string& path);

// Moves temp to output, or, when output exists by then, to the first free
// "stem_N.ext". Returns 0 and the name used, or the errno.
int PublishFile(const std::string& temp, const std::string& output, std::string& used);

}  // namespace encoder
