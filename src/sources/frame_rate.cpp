#include "sources/frame_rate.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numeric>

namespace fp {

namespace {

struct TRate {
  int64_t num = 0, den = 1;
  double Value() const { return static_cast<double>(num) / den; }
};

bool Digits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// "30000/1001", "60" or "29.97"; num 0 for any other text.
TRate ParseRate(std::string_view text) {
  const size_t slash = text.find('/');
  if (slash != std::string_view::npos) {
    if (!Digits(text.substr(0, slash)) || !Digits(text.substr(slash + 1)) || slash > 9 ||
        text.size() - slash > 10)
      return {};
    const int64_t num = std::atoll(std::string(text.substr(0, slash)).c_str());
    const int64_t den = std::atoll(std::string(text.substr(slash + 1)).c_str());
    return den > 0 ? TRate{num, den} : TRate{};
  }
  const size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view part = point == std::string_view::npos ? "" : text.substr(point + 1);
  if (!Digits(whole) || whole.size() > 6 || (point != std::string_view::npos && !Digits(part)))
    return {};
  double value = 0;  // whatever the locale's decimal point
  std::from_chars(text.data(), text.data() + text.size(), value);
  return {std::llround(value * 1000), 1000};
}

std::string Text(TRate rate) {
  if (rate.num <= 0 || rate.den <= 0) return {};
  const int64_t divisor = std::gcd(rate.num, rate.den);
  rate = {rate.num / divisor, rate.den / divisor};
  return rate.den == 1 ? std::to_string(rate.num)
                       : std::to_string(rate.num) + "/" + std::to_string(rate.den);
}

}  // namespace

std::string DvdFrameRate(std::string_view video_description) {
  for (size_t at = 0; at < video_description.size();) {
    size_t end = video_description.find(' ', at);
    if (end == std::string_view::npos) end = video_description.size();
    const std::string_view word = video_description.substr(at, end - at);
    if (word == "NTSC") return "30000/1001";
    if (word == "PAL") return "25";
    at = end + 1;
  }
  return {};
}

std::string RateFromFps(std::string_view fps) {
  const TRate rate = ParseRate(fps);
  if (rate.num <= 0 || fps.find('/') != std::string_view::npos) return {};
  for (const int64_t base : {24000, 30000, 60000, 120000}) {
    const TRate ntsc{base, 1001};
    if (std::fabs(rate.Value() - ntsc.Value()) < 0.006) return Text(ntsc);
  }
  return Text(rate);
}

std::string CappedRate(std::string_view text, double cap) {
  const TRate rate = ParseRate(text);
  if (rate.num <= 0) return {};
  int64_t n = 1;
  // A hair above the cap is within it: 29.97 told as "29.97" under 30.
  while (cap > 0 && rate.Value() / static_cast<double>(n) > cap + 1e-6) ++n;
  return Text({rate.num, rate.den * n});
}

}  // namespace fp
