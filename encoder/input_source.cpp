#include "input_source.h"

#include "dvd_input.h"
#include "probe.h"

namespace encoder {

TInputSource OpenInputSource(const TEncodeJob& job) {
  if (IsDvdAddress(job.input)) return OpenDvdInput(job);
  TInputSource source;
  // A FIFO or a device would hold ffmpeg forever, or feed it without end.
  source.error = NotARegularFile(job.input);
  // "file:" keeps a name with a colon from reading as a protocol.
  source.ffmpeg_input = "file:" + job.input;
  return source;
}

}  // namespace encoder
