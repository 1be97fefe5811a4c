// Whole numbers read from text: INI values, probe figures, list entries.
#pragma once

#include <optional>
#include <string_view>

namespace fp {

// The whole text as a decimal integer, an optional "+" or "-" first; none
// for an empty text, other characters or a value out of range.
std::optional<long long> ParseInteger(std::string_view text);

}  // namespace fp
