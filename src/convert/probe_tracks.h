// The tracks a probe banner lists: a file's audio tracks and subtitles, with
// their languages and titles, whether its picture is HDR, and its frame rate.
#pragma once

#include <string_view>

#include "sources/toriginalinfo.h"

namespace fp {

// Fills info's audio tracks, subtitles, HDR flag and frame rate from the
// banner.
void ReadProbeTracks(std::string_view banner, Toriginalinfo& info);

}  // namespace fp
