#include "platform/numbers.h"

#include <charconv>
#include <cstdio>

namespace fp {

std::optional<long long> ParseInteger(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '+') return std::nullopt;
  long long value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

namespace {

// Hours beyond any playing time, within an int of seconds.
constexpr size_t kMaxHourDigits = 5;

// A piece of a time text as an integer, leading blanks allowed.
bool TimePiece(std::string_view text, size_t pos, int64_t& value, size_t width = 2) {
  text = pos < text.size() ? text.substr(pos, width) : std::string_view();
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  const std::optional<long long> number = ParseInteger(text);
  if (number) value = *number;
  return number.has_value();
}

}  // namespace

int HmsToSeconds(std::string_view text) {
  // Hours take two characters or more (a time of 100 hours is "100:00:00");
  // minutes and seconds follow at their places after the hours' colon.
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon < 2 || colon > kMaxHourDigits) return 0;
  int64_t hours, minutes, seconds;
  const size_t shift = colon - 2;
  if (!TimePiece(text.substr(0, colon), 0, hours, colon) || !TimePiece(text, 3 + shift, minutes) ||
      !TimePiece(text, 6 + shift, seconds))
    return 0;
  return static_cast<int>(hours * 3600 + minutes * 60 + seconds);
}

std::string TimeText(int64_t seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                static_cast<long long>(seconds % 3600 / 60), static_cast<long long>(seconds % 60));
  return text;
}

}  // namespace fp
