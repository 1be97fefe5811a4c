// Frame rates as the job's -r takes them ("30000/1001", "60"), and what a
// device's ceiling (-maxfps) leaves of a source's rate.
#pragma once

#include <cstdint>
#include <string>

namespace encoder {

struct TRate {
  int64_t num = 0;  // 0: unknown
  int64_t den = 1;
  bool Known() const { return num > 0 && den > 0; }
  double Value() const { return Known() ? static_cast<double>(num) / den : 0; }
};

// "30000/1001", "60" or "29.97"; unknown for any other text.
TRate ParseRate(const std::string& text);

// "30000/1001", "60": the rate in lowest terms.
std::string RateText(TRate rate);

// The same rate, told to a thousandth of a picture a second.
bool SameRate(TRate a, TRate b);

// The rate divided by the least whole number that brings it within cap, so
// that every second, third ... picture is kept, evenly: 60 under 30 is 30,
// 59.94 is 29.97, 50 is 25. The rate itself when cap is 0 or not below it.
TRate CappedRate(TRate rate, double cap);

// The rate of film restored from NTSC video.
inline constexpr TRate kFilmRate{24000, 1001};
// NTSC video's rate, which telecined film comes in.
inline constexpr TRate kNtscRate{30000, 1001};

}  // namespace encoder
