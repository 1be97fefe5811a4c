// make bench: profile 122's job on the reference clip, as the program runs it,
// against plain ffmpeg and HandBrakeCLI at the same size and bitrate.
#pragma once

namespace fp::bench {

// Prints each encoder's time, size, video bitrate, SSIM and PSNR-Y against
// the source, and the ratios; false when our time is over 0.85 of the peer's,
// our SSIM is under the peer's, our bitrate is over 3% off the target, or a
// run failed. Without HandBrakeCLI only the bitrate limit applies.
bool CompareQuality();

}  // namespace fp::bench
