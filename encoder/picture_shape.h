// Keeping the picture's shape: a source is scaled to fit the output size,
// with black bars, instead of being stretched to it.
#pragma once

#include <string>

#include "input_source.h"
#include "options.h"

namespace encoder {

// The filter that fits any picture (its pixels' own shape counted) into
// size ("WxH") shown at aspect (an -aspect value; none: square pixels) with
// black bars; "" for a size that is none.
std::string FitFilter(const std::string& size, const std::string& aspect = {});

// Puts the fit into the job: after a burnt-in sub-picture, or as the
// video filter. Nothing without -keepaspect, a size or a picture.
void KeepShape(TEncodeJob& job, TInputSource& source);

}  // namespace encoder
