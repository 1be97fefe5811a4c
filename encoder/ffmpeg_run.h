// The ffmpeg runs of a conversion: a plain one, and the two AMR-NB ones
// (ffmpeg decodes, we encode the audio, and for a .3gp a second ffmpeg muxes
// it with the video). Each re-prints progress and passes ffmpeg's messages on,
// and feeds the input into every ffmpeg that reads it from standard input.
#pragma once

#include <string>

#include "input_source.h"
#include "options.h"
#include "progress.h"

namespace encoder {

// Where ffmpeg writes: the reserved temporary file, through its descriptor
// when ffmpeg can be told the container (else by its name).
struct TOutputTarget {
  std::string temp;
  int fd = -1;
  std::string muxer;           // "-f" to add, when the job names none
  bool by_descriptor = false;  // the job names the container, or muxer does
};

struct TRunResult {
  int status = 0;       // ffmpeg's exit status
  int start_error = 0;  // errno when ffmpeg could not be started
  bool stopped = false;
  long long reached_us = 0;  // the output time ffmpeg last reported
};

// FRAMEPRESS_FFMPEG, or "ffmpeg" from PATH.
std::string FfmpegProgram();
// For messages: the path, or "ffmpeg in PATH".
std::string FfmpegDescription();

// How a run's progress is told (progress.h): its times shifted, or held.
struct TProgressView {
  long long shift_us = 0;
  long long hold_us = -1;
  TProgressReprinter::TTell tell;  // set: each block goes there, unprinted
};

TRunResult RunPlain(const TEncodeJob& job, const TInputSource& input, const TOutputTarget& out,
                    const TProgressView& view = {});

// The AMR-NB file itself: ffmpeg decodes, we write the output.
TRunResult RunAmrFile(const TEncodeJob& job, const TInputSource& input, const TOutputTarget& out,
                      int amr_mode);

// A 3GP with AMR-NB audio: our AMR stream is piped into a second ffmpeg that
// takes the video from the input.
TRunResult RunAmr3gp(const TEncodeJob& job, const TInputSource& input, const TOutputTarget& out,
                     int amr_mode);

}  // namespace encoder
