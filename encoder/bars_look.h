// Black bars looked for in process, without an ffmpeg run: key pictures at
// places spread over the file, each decoded alone with libavcodec, and each
// line of their brightness read as cropdetect reads it (a row or column
// whose mean passes a limit is picture). A picture that reaches every edge
// ends the look: there are no bars to find. A file with too few key
// pictures to spread (a short clip of one group of pictures) is looked at
// from its start instead, picture by picture, as far as the look would go.
#pragma once

#include <string>

#include "crop.h"
#include "probe.h"

namespace encoder {

// Fills look with the source's size and pixel shape as the job's filters
// see it (a phone's picture turned upright), and, when box is set, the box
// of picture that the samples showed; pictures counts the decoded ones.
// False when it cannot tell (a turn it does not follow, a picture format it
// does not read, a stream it cannot decode): ffmpeg is to look instead.
bool LookForBars(const std::string& path, const TSourceFacts& facts, bool box, TCropLook& look,
                 int& pictures);

// The picture's size as the job's filters see it; false when unknown.
bool UprightSize(const TSourceFacts& facts, int& width, int& height);

}  // namespace encoder
