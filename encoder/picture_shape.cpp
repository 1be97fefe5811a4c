#include "picture_shape.h"

#include <cmath>
#include <cstdio>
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

// An -aspect value ("1.7778", "16:9" or "16/9") as a number; 0 for none.
double AspectValue(const std::string& text) {
  const size_t mark = text.find_first_of(":/");
  char* end = nullptr;
  const double first = std::strtod(text.c_str(), &end);
  if (end == text.c_str()) return 0;
  if (mark == std::string::npos) return *end == '\0' && first > 0 ? first : 0;
  const double second = std::strtod(text.c_str() + mark + 1, &end);
  return *end == '\0' && first > 0 && second > 0 ? first / second : 0;
}

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

}  // namespace

std::string FitFilter(const std::string& size, const std::string& aspect) {
  int width = 0, height = 0;
  if (!ParseSize(size, width, height)) return {};
  const std::string w = std::to_string(width), h = std::to_string(height);
  const double shown = AspectValue(aspect);
  const double stored = static_cast<double>(width) / height;
  if (shown > 0 && std::fabs(shown / stored - 1) > 0.001) {
    // Pixels that are not square (a source's own size shown 16:9): the
    // picture fills the width or the height the output is shown at, judged
    // by its own display aspect, and is scaled once.
    const std::string a = Number(shown);
    const std::string wider = "gte(dar," + a + ")";
    return "scale=w='if(" + wider + "," + w + ",min(" + w + ",2*round(" + w + "*dar/" + a +
           "/2)))':h='if(" + wider + ",min(" + h + ",2*round(" + h + "*" + a + "/dar/2))," + h +
           ")',pad=" + w + ":" + h + ":(ow-iw)/2:(oh-ih)/2:black,setdar=" + a;
  }
  // Square pixels first (a DVD's are not), then the largest fit, centred.
  return "scale=trunc(iw*sar/2)*2:ih,setsar=1,scale=" + w + ":" + h +
         ":force_original_aspect_ratio=decrease:force_divisible_by=2,pad=" + w + ":" + h +
         ":(ow-iw)/2:(oh-ih)/2:black,setsar=1";
}

void KeepShape(TEncodeJob& job, TInputSource& source) {
  if (!job.keep_shape || job.no_video) return;
  std::string aspect;
  for (const TOption& o : job.options)
    if (o.name == "-aspect") aspect = o.value;
  const std::string fit = FitFilter(job.size, aspect);
  if (fit.empty()) return;
  // A burnt-in sub-picture already makes a graph: the fit goes at its end.
  for (size_t i = 0; i + 1 < source.video_map.size(); ++i) {
    if (source.video_map[i] != "-filter_complex") continue;
    std::string& graph = source.video_map[i + 1];
    const size_t label = graph.rfind('[');
    if (label != std::string::npos && label > 0) graph.insert(label, "," + fit);
    return;
  }
  // After a deinterlace or a crop put in front by the look.
  for (auto o = job.options.rbegin(); o != job.options.rend(); ++o) {
    if (o->name == "-vf" || o->name == "-filter:v") {
      o->value += "," + fit;
      return;
    }
  }
  job.options.push_back({"-vf", fit, true});
}

}  // namespace encoder
