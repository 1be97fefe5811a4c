#include "picture_shape.h"

#include <cstdlib>

namespace encoder {

namespace {

bool ParseSize(const std::string& size, int& width, int& height) {
  const size_t x = size.find('x');
  if (x == std::string::npos || x == 0 || x + 1 >= size.size()) return false;
  if (size.find_first_not_of("0123456789x") != std::string::npos) return false;
  width = std::atoi(size.c_str());
  height = std::atoi(size.c_str() + x + 1);
  return width > 0 && height > 0 && width <= 16384 && height <= 16384;
}

}  // namespace

std::string FitFilter(const std::string& size) {
  int width = 0, height = 0;
  if (!ParseSize(size, width, height)) return {};
  const std::string w = std::to_string(width), h = std::to_string(height);
  // Square pixels first (a DVD's are not), then the largest fit, centred.
  return "scale=trunc(iw*sar/2)*2:ih,setsar=1,scale=" + w + ":" + h +
         ":force_original_aspect_ratio=decrease:force_divisible_by=2,pad=" + w + ":" + h +
         ":(ow-iw)/2:(oh-ih)/2:black,setsar=1";
}

void KeepShape(TEncodeJob& job, TInputSource& source) {
  if (!job.keep_shape || job.no_video) return;
  const std::string fit = FitFilter(job.size);
  if (fit.empty()) return;
  // A burnt-in sub-picture already makes a graph: the fit goes at its end.
  for (size_t i = 0; i + 1 < source.video_map.size(); ++i) {
    if (source.video_map[i] != "-filter_complex") continue;
    std::string& graph = source.video_map[i + 1];
    const size_t label = graph.rfind('[');
    if (label != std::string::npos && label > 0) graph.insert(label, "," + fit);
    return;
  }
  job.options.push_back({"-vf", fit, true});
}

}  // namespace encoder
