// A video stream's frame rate as its timestamps tell it: the rate every
// picture falls on, or a rate that varies (a phone's, a screen recording's).
#pragma once

#include <string>

#include "frame_rate.h"
#include "libav.h"

namespace encoder {

struct TStreamRate {
  TRate rate;     // what every picture's time is a whole step of; unknown when not told
  TRate average;  // pictures a second on average
  bool variable = false;
  // A variable rate's busiest stretch: one picture over the gap that a
  // tenth of the gaps are shorter than; unknown for a steady rate.
  TRate peak;
};

// Looks at the times of the stream's first pictures, then goes back to the
// input's start for whoever reads on.
TStreamRate LookAtRate(const TLibav& av, AVFormatContext* ic, int index);

// True when the output's container holds each picture's own time (Matroska,
// WebM, MP4, MOV, 3GP); false for the others (AVI counts pictures at a
// fixed rate, an MPEG stream's video takes only the standard rates), and
// for a name ffmpeg does not know.
bool ContainerKeepsTimes(const TLibav& av, const std::string& output, const std::string& format);

}  // namespace encoder
