// make bench: a folder of short phone clips through the batch front, one
// job after another, against the same conversions by plain ffmpeg run one
// after another: what each job costs beyond ffmpeg's own work.
#pragma once

namespace fp::bench {

// Prints one line; false when a run failed or ours took more than 1.15 of
// plain ffmpeg's time.
bool CompareSmallBatch();

}  // namespace fp::bench
