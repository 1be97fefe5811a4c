// Whether a conversion got as far as its input reaches: ffmpeg ends well on
// a cut-off file, and a short output must not pass for the whole one.
#pragma once

#include <string>

namespace encoder {

// An ffmpeg duration ("[-][HH:]MM:SS[.frac]" or "S[.frac]", a decimal comma
// taken as a point) in seconds; negative when the text is none.
double DurationSeconds(const std::string& text);

// How far the output should reach: the source's duration (negative when
// unknown), cut by a "-t" limit and shortened by a "-ss" start (each empty
// when not given). Negative when nothing can be told.
double ExpectedSeconds(double source_seconds, const std::string& limit, const std::string& start);

// The message for an output that fell short of expected by more than 2 s,
// e.g. "the source ended at 6.05 s of 20.00 s"; empty when it did not. A
// duration guessed from the bitrate (guessed) may be off by a share of
// itself: then 2% is allowed too.
std::string ShortfallMessage(double reached, double expected, bool guessed = false);

}  // namespace encoder
