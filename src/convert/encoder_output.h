// Reading the encoder's console text: progress lines of a job, the banner of
// a probe, and the duration text both use.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "platform/numbers.h"
#include "sources/probe_results.h"

namespace fp {

// Whole seconds of the first "time=" field when a "bitrate=" follows it;
// 0 when there is none, it is not a number, or it is above 100000.
int64_t ParseProgressSeconds(std::string_view text);

// The number before " kb/s" in the first CR-ended line holding key.
std::string ValueBeforeKbps(std::string_view text, std::string_view key);

// The frame size ("640x480") in the first CR-ended line holding "Video:".
std::string FrameSize(std::string_view text);
// The display aspect ("16:9") of that line's "[SAR 32:27 DAR 16:9]"; "" when
// it has none (square pixels).
std::string DisplayAspectText(std::string_view text);

// Job text: at every line end, the progress seconds of the whole pending text
// go to on_seconds when not 0; complete lines are then dropped from pending.
// Lines that are not progress lines are kept in tail (the last tail_limit).
void ScanJobText(std::string& pending, const std::function<void(int64_t)>& on_seconds,
                 std::deque<std::string>& tail, size_t tail_limit);

// The duration the probe prints after "Duration: " ("01:02:03.45", hours of
// any number of digits) as the list's time text, "hh:mm:ss" (hours past 99
// as they are), a positive time under a second as one second; a text that
// is no duration ("N/A, start: ...") gives its first 8 characters.
std::string ProbeDurationText(std::string_view text);

// Probe text: every line end refreshes the results from the whole pending
// text; complete lines are then dropped from pending.
void ScanProbeText(std::string& pending, TProbeResults& results);

}  // namespace fp
