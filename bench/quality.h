// make bench: the quality lines. A profile's job on the reference clip, as
// the program runs it, against plain ffmpeg and HandBrakeCLI at the same size
// and bitrate: profile 122 (H.264), 133 (H.265) and 135 (AV1).
#pragma once

#include <string>

namespace fp::bench {

// Prints each encoder's time, size, video bitrate, SSIM and PSNR-Y against
// the source, and the ratios; false when our time is over the line's share
// of the peer's (0.85 for H.264 and H.265, 1 for AV1), our SSIM is under the
// peer's (and for H.265 and AV1 our PSNR-Y), our bitrate is over 3% off the
// target, or a run failed. Without HandBrakeCLI only the bitrate limit
// applies. codec "h264", "h265" or "av1" runs that line alone; empty, all.
bool CompareQuality(const std::string& codec = "");

}  // namespace fp::bench
