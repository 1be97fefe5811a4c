// The encoder options of a file row's track choices.
#pragma once

#include <string>

#include "sources/toriginalinfo.h"

namespace fp {

// The audio track when it is not the first, the subtitle track when one is
// chosen ("" for the defaults); a chosen subtitle file is returned in
// subtitle_file, to be passed as one argument.
std::string TrackOptions(const Toriginalinfo& info, std::string& subtitle_file);

}  // namespace fp
