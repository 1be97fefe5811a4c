#include "completeness.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace encoder {
namespace {

// Streams of a whole file end a frame or an audio packet apart, never seconds.
constexpr double kToleranceSeconds = 2.0;
constexpr double kGuessedShare = 0.02;

// A non-negative decimal number, all of text.
bool Decimal(const std::string& text, double& value) {
  if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos) return false;
  if (text.front() == '.' || text.find('.') != text.rfind('.')) return false;
  value = std::strtod(text.c_str(), nullptr);
  return true;
}

}  // namespace

double DurationSeconds(const std::string& raw) {
  std::string text = raw;
  std::replace(text.begin(), text.end(), ',', '.');
  bool negative = !text.empty() && text.front() == '-';
  if (negative) text.erase(0, 1);
  double total = 0;
  size_t start = 0;
  for (int part = 0;; ++part) {
    const size_t colon = text.find(':', start);
    const std::string piece =
        text.substr(start, colon == std::string::npos ? colon : colon - start);
    double value = 0;
    if (part > 2 || !Decimal(piece, value)) return -1;
    if (colon == std::string::npos) {
      total = total * 60 + value;
      break;
    }
    if (piece.find('.') != std::string::npos) return -1;
    total = total * 60 + value;
    start = colon + 1;
  }
  return negative ? -1 : total;
}

double ExpectedSeconds(double source_seconds, const std::string& limit, const std::string& start) {
  double expected = source_seconds;
  if (double from = start.empty() ? -1 : DurationSeconds(start); from > 0 && expected > 0)
    expected = std::max(0.0, expected - from);
  if (double cut = limit.empty() ? -1 : DurationSeconds(limit); cut >= 0)
    expected = expected < 0 ? cut : std::min(expected, cut);
  return expected;
}

std::string ShortfallMessage(double reached, double expected, bool guessed) {
  if (expected <= 0 || reached < 0) return {};
  const double missing = expected - reached;
  if (missing <= kToleranceSeconds || (guessed && missing <= expected * kGuessedShare)) return {};
  char text[96];
  std::snprintf(text, sizeof text, "the source ended at %.2f s of %.2f s", reached, expected);
  return text;
}

}  // namespace encoder
