// DVD source addresses ("vts://NN*start*end*audio*sub*/root", see
// libs/vts/vts.h): the sectors, run after run, are read with libs/vts and
// streamed into ffmpeg's standard input as an MPEG program stream; the
// address's audio stream is converted, its language written with it, and its
// sub-picture stream burnt into the picture, or in Matroska kept as a stream
// of its own with the disc's colours. -chapters gives the output chapter
// markers.
#pragma once

#include <string>

#include "input_source.h"
#include "options.h"

namespace encoder {

bool IsDvdAddress(const std::string& input);

// Opens the sectors and finds the chosen streams in them. A stream that the
// sectors do not carry is left out, with a note on stdout.
TInputSource OpenDvdInput(const TEncodeJob& job);

// False for an output that takes no picture (an audio file, or -vn).
bool OutputTakesPicture(const TEncodeJob& job);

}  // namespace encoder
