// Whole numbers read from text: INI values, probe figures, list entries.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fp {

// The whole text as a decimal integer, an optional "+" or "-" first; none
// for an empty text, other characters or a value out of range.
std::optional<long long> ParseInteger(std::string_view text);

// "hh:mm:ss" to seconds, the hours of two digits or more ("100:00:00");
// 0 when a piece is not a number.
int HmsToSeconds(std::string_view text);
// Seconds as "hh:mm:ss", each part at least two digits; hours run past 99.
std::string TimeText(int64_t seconds);

}  // namespace fp
