// The frame rate a job writes. The program asks for the source's own rate
// (-r), or for none when the source's pictures come at their own times, so
// that ffmpeg keeps their times; this brings that under a device's ceiling
// (-maxfps), and back to film's rate where telecined film was restored.
#pragma once

#include "input_source.h"
#include "options.h"
#include "probe.h"

namespace encoder {

// Runs after the pictures were made whole and fitted (facts are the input
// file's, empty for a disc's stream). A steady source brought under a
// ceiling keeps every nth picture, counted, at its own time.
void FitFrameRate(TEncodeJob& job, TInputSource& source, const TSourceFacts& facts);

}  // namespace encoder
