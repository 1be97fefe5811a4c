#include "frame_rate.h"

#include <cmath>
#include <cstdlib>
#include <numeric>

namespace encoder {

TRate ParseRate(const std::string& text) {
  if (text.empty() || text.find_first_not_of("0123456789./") != std::string::npos) return {};
  const size_t slash = text.find('/');
  char* end = nullptr;
  if (slash != std::string::npos) {
    const long long num = std::strtoll(text.c_str(), &end, 10);
    if (end != text.c_str() + slash) return {};
    const long long den = std::strtoll(text.c_str() + slash + 1, &end, 10);
    if (*end != '\0' || num <= 0 || den <= 0) return {};
    const long long divisor = std::gcd(num, den);
    return {num / divisor, den / divisor};
  }
  const double value = std::strtod(text.c_str(), &end);
  if (*end != '\0' || !(value > 0) || value > 1e6) return {};
  // Decimals as a thousandth's fraction, so "29.97" stays what it says.
  const int64_t thousandths = std::llround(value * 1000);
  const int64_t divisor = std::gcd(thousandths, int64_t{1000});
  return {thousandths / divisor, 1000 / divisor};
}

std::string RateText(TRate rate) {
  if (!rate.Known()) return {};
  const int64_t divisor = std::gcd(rate.num, rate.den);
  const int64_t num = rate.num / divisor, den = rate.den / divisor;
  return den == 1 ? std::to_string(num) : std::to_string(num) + "/" + std::to_string(den);
}

bool SameRate(TRate a, TRate b) {
  return a.Known() && b.Known() && std::fabs(a.Value() - b.Value()) < 0.001;
}

TRate CappedRate(TRate rate, double cap) {
  if (!rate.Known() || cap <= 0) return rate;
  // A rate a hair above the cap (30 against 29.97 stated as 29.97) is within it.
  int64_t n = 1;
  while (rate.Value() / static_cast<double>(n) > cap + 1e-6) ++n;
  TRate capped{rate.num, rate.den * n};
  const int64_t divisor = std::gcd(capped.num, capped.den);
  return {capped.num / divisor, capped.den / divisor};
}

}  // namespace encoder
