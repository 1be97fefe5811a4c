// The tracks a probe banner lists: a file's audio tracks and subtitles, with
// their languages and titles, and whether its picture is HDR.
#pragma once

#include <string_view>

#include "sources/toriginalinfo.h"

namespace fp {

// Fills info's audio tracks, subtitles and HDR flag from the banner.
void ReadProbeTracks(std::string_view banner, Toriginalinfo& info);

}  // namespace fp
