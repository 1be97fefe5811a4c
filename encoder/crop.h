// Black bars: a letterboxed or pillarboxed source loses its bars where the
// output's size is free. Where the interlace look runs, the bars are found
// by ffmpeg's cropdetect over the same samples (windows of 100 pictures
// spread over the input, or its first 300 pictures when it is short), in the
// same ffmpeg run; elsewhere in process (bars_look.h).
#pragma once

#include <string>

#include "input_source.h"
#include "options.h"

namespace encoder {

// What the samples showed: the largest picture box seen across all of them
// (a dark scene in one window is outdone by a bright one in another), and
// the source's stored size and pixel shape from ffmpeg's stream line.
struct TCropLook {
  int width = 0, height = 0;               // stored size; 0 unknown
  int sar_num = 1, sar_den = 1;            // the pixels' shape
  int x1 = -1, x2 = -1, y1 = -1, y2 = -1;  // union of cropdetect's boxes; -1 none seen
};

// The cropdetect filter that the look runs with.
std::string CropDetectFilter();

// Adds what ffmpeg printed for one sample to look.
void AddCropLog(const std::string& log, TCropLook& look);

// The bars to crop, judged from look: each side rounded down to an even
// number, nothing when the box is unknown or would leave less than a
// picture's worth (a source that is dark throughout).
TCropBars JudgeCrop(const TCropLook& look);

// Puts a crop of bars (of a source of look's size and shape) into the job:
// in front of its picture filters, after deinterlacing (front_filter, "" for
// none). An output at the source's own size takes the cropped size and its
// display shape; a fixed size fits the cropped picture as -keepaspect asks.
// A burnt-in sub-picture is fitted into the cropped picture whole, so that
// none of it is lost with the bars.
void PutCropInFront(TEncodeJob& job, TInputSource& source, const std::string& front_filter,
                    const TCropBars& bars, const TCropLook& look);

// True when the job's picture size follows the source: no -s, or -s the
// source's own stored size.
bool SizeFollowsSource(const TEncodeJob& job, const TCropLook& look);

}  // namespace encoder
