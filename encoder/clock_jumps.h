// The clock of an MPEG transport or program stream may jump: recordings
// joined end to end each bring their own, a 33-bit clock wraps, a broadcast
// marks a discontinuity and starts again. ffmpeg follows such jumps while it
// converts, so the file lasts as long as it plays, not as long as its
// clock's span. Reading every packet of a recording of gigabytes would take
// minutes: the clock is sampled at byte positions through the file, and
// only where two samples disagree with the file's bitrate is the stretch
// between them halved until the jump is found.
#pragma once

#include <chrono>

#include "libav.h"

namespace encoder {

// The time that ic (opened, its streams found) plays, in seconds, where its
// clock jumps; negative when its clock runs on (its span is its length),
// when it is not a stream whose clock may jump, or when that cannot be told
// by deadline. Leaves ic to be read from its start again.
double PlayingSeconds(const TLibav& av, AVFormatContext* ic,
                      std::chrono::steady_clock::time_point deadline);

}  // namespace encoder
