#include "input_source.h"

#include "dvd_input.h"

namespace encoder {

TInputSource OpenInputSource(const TEncodeJob& job) {
  if (IsDvdAddress(job.input)) return OpenDvdInput(job);
  TInputSource source;
  // "file:" keeps a name with a colon from reading as a protocol.
  source.ffmpeg_input = "file:" + job.input;
  return source;
}

}  // namespace encoder
