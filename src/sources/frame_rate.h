// Frame rates as the encoder's -r takes them ("30000/1001", "60").
#pragma once

#include <string>
#include <string_view>

namespace fp {

// A DVD's rate from its video description ("MPEG-2 720x480 NTSC 16:9"):
// "30000/1001" for NTSC, "25" for PAL, "" when it names neither.
std::string DvdFrameRate(std::string_view video_description);

// The rate of a figure in pictures a second as a banner shows it ("29.97",
// "25"): the NTSC rates it rounds (29.97, 23.98, 59.94) as what they are.
// "" for a text that is no rate.
std::string RateFromFps(std::string_view fps);

// The rate ("30000/1001", "60", "29.97") divided by the least whole number
// that brings it within cap pictures a second, so that every second, third
// ... picture is kept, evenly: "60" under 30 is "30", "60000/1001" is
// "30000/1001", "50" is "25". The rate itself, in lowest terms, when cap is
// 0 or not below it; "" for a text that is no rate.
std::string CappedRate(std::string_view rate, double cap);

}  // namespace fp
