// The shape a picture is shown in. A source is judged by its display aspect,
// never by its stored width and height: a DVD stores 720x480 for both 4:3
// and 16:9, and many files store wide pictures in narrow pixels.
#pragma once

#include <charconv>
#include <numeric>
#include <string>
#include <string_view>

#include "sources/toriginalinfo.h"

namespace fp {

// "16:9" or "4:3" from a DVD's video description ("MPEG-2 720x480 NTSC
// 16:9"): its last word when that is one of the two; "" otherwise.
inline std::string DvdDisplayAspect(std::string_view video_description) {
  const size_t space = video_description.rfind(' ');
  const std::string_view last =
      space == std::string_view::npos ? video_description : video_description.substr(space + 1);
  return last == "16:9" || last == "4:3" ? std::string(last) : std::string();
}

// The display aspect of width x height pixels of shape sar_num:sar_den,
// reduced ("16:9" for 720x480 at 32:27); "" when the pixels are square or
// a figure is missing.
inline std::string DisplayAspectOf(int width, int height, int sar_num, int sar_den) {
  if (width <= 0 || height <= 0 || sar_num <= 0 || sar_den <= 0 || sar_num == sar_den) return {};
  long long w = static_cast<long long>(width) * sar_num;
  long long h = static_cast<long long>(height) * sar_den;
  const long long divisor = std::gcd(w, h);
  w /= divisor;
  h /= divisor;
  return std::to_string(w) + ":" + std::to_string(h);
}

// "W:H" or "WxH" as width over height; 0 for a text that is neither.
inline double AspectRatioValue(std::string_view text) {
  const size_t mark = text.find_first_of(":x");
  if (mark == std::string_view::npos) return 0;
  int width = 0, height = 0;
  const auto [w_end, w_error] = std::from_chars(text.data(), text.data() + mark, width);
  const auto [h_end, h_error] =
      std::from_chars(text.data() + mark + 1, text.data() + text.size(), height);
  if (w_error != std::errc() || h_error != std::errc() || w_end != text.data() + mark ||
      h_end != text.data() + text.size() || width <= 0 || height <= 0)
    return 0;
  return static_cast<double>(width) / height;
}

// The width over height a row's picture is shown at: its display aspect
// where one is known, else its frame size's; 0 when neither reads.
inline double DisplayRatio(const Toriginalinfo& source) {
  if (const double shown = AspectRatioValue(source.display_aspect); shown > 0) return shown;
  return AspectRatioValue(source.frame_size);
}

}  // namespace fp
