// Where ffmpeg reads the job's input from: a file, or, for a DVD source
// address ("vts://..."), a stream we feed into its standard input.
#pragma once

#include <string>

namespace encoder {

struct TInputSource {
  std::string ffmpeg_input;  // what follows ffmpeg's "-i"
  std::string error;         // set when the input cannot be used
};

TInputSource OpenInputSource(const std::string& input);

}  // namespace encoder
