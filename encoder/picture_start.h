// Where the first picture of a program stream fed to ffmpeg lies in its
// output time. ffmpeg counts that time from the earliest time stamp of any
// stream it probes, and on a DVD the sound starts before the pictures (its
// packets are muxed alongside pictures shown later): a chapter read alone
// would begin with the end of the chapter before it, and its "-t" would
// end before its own last pictures.
#pragma once

#include <cstdint>
#include <string>

#include "input_source.h"

namespace encoder {

// Seconds from the earliest time stamp that ffmpeg finds in the first
// probe_bytes of feed (read as "-f mpeg", as the conversion reads it) to
// its first picture's; 0 when the pictures come first or it cannot be told.
double FirstPictureDelay(TInputFeed& feed, int64_t probe_bytes);

// The same for a file: seconds from its earliest time stamp to its first
// picture's; 0 when the pictures come first or it cannot be told.
double FileFirstPictureDelay(const std::string& path);

}  // namespace encoder
