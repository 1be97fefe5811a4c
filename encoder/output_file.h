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
std::string TemporaryNameFor(const std::string& output, long pid);

// Creates path exclusively and never through a link, which also tells
// whether the folder is writable; fd stays open on it, so that the output is
// written through fd and a link put in its place meanwhile redirects nothing.
// Returns 0 or the errno.
int ReserveFile(const std::string& path, int& fd);

// Removes the temporary files of output that runs killed before they could
// clean up have left: ours by name, of a process that is gone.
void RemoveLeftovers(const std::string& output);

// Moves temp (still the file open as fd) to output, or, when output exists by
// then, to the first free "stem_N.ext". Returns 0 and the name used, or the
// errno (ESTALE when temp is no longer our file).
int PublishFile(int fd, const std::string& temp, const std::string& output, std::string& used);

}  // namespace encoder
