#include "crop.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace encoder {
namespace {

// What is left after cropping must be at least this share of each side: a
// source dark throughout (a night scene, a black test card) keeps its size.
constexpr double kLeastKept = 0.4;

int NumberAfter(const std::string& line, const std::string& key, int fallback) {
  const size_t at = line.find(key);
  return at == std::string::npos ? fallback : std::atoi(line.c_str() + at + key.size());
}

// "720x480 [SAR 32:27 DAR 16:9]" in the input's stream line.
void ReadStreamLine(const std::string& line, TCropLook& look) {
  const size_t video = line.find("Video:");
  if (video == std::string::npos) return;
  std::istringstream words(line.substr(video));
  std::string word;
  while (words >> word) {
    if (!word.empty() && word.back() == ',') word.pop_back();
    const size_t x = word.find('x');
    if (x == std::string::npos || x == 0 || x + 1 >= word.size()) continue;
    if (word.find_first_not_of("0123456789x") != std::string::npos) continue;
    look.width = std::atoi(word.c_str());
    look.height = std::atoi(word.c_str() + x + 1);
    break;
  }
  const size_t sar = line.find("[SAR ", video);
  if (sar != std::string::npos) {
    int num = 0, den = 0;
    if (std::sscanf(line.c_str() + sar, "[SAR %d:%d", &num, &den) == 2 && num > 0 && den > 0) {
      look.sar_num = num;
      look.sar_den = den;
    }
  }
}

// "sar:32/27 s:720x480" in showinfo's line for a picture; false when it
// tells no size.
bool ReadPictureLine(const std::string& line, TCropLook& look) {
  const size_t size = line.find(" s:");
  int width = 0, height = 0;
  if (size == std::string::npos ||
      std::sscanf(line.c_str() + size, " s:%dx%d", &width, &height) != 2 || width <= 0 ||
      height <= 0)
    return false;
  look.width = width;
  look.height = height;
  const size_t sar = line.find(" sar:");
  int num = 0, den = 0;
  if (sar != std::string::npos && std::sscanf(line.c_str() + sar, " sar:%d/%d", &num, &den) == 2 &&
      num > 0 && den > 0) {
    look.sar_num = num;
    look.sar_den = den;
  }
  return true;
}

std::string Join(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return a + "," + b;
}

}  // namespace

std::string CropDetectFilter() {
  // The box grows over the whole run (reset=0) and is judged at its end;
  // round=2 keeps the box's size even.
  return "cropdetect=round=2:reset=0";
}

void AddCropLog(const std::string& log, TCropLook& look) {
  std::istringstream lines(log);
  std::string line, last_box;
  bool size_seen = look.width > 0;
  while (std::getline(lines, line)) {
    if (line.find("Parsed_cropdetect") != std::string::npos &&
        line.find(" x1:") != std::string::npos) {
      last_box = line;
    } else if (line.find("Parsed_showinfo") != std::string::npos &&
               ReadPictureLine(line, look)) {
      // The pictures as the filters see them: a phone's clip turned
      // upright, whatever size its stream line gives.
      size_seen = true;
    } else if (!size_seen && line.find("Stream #0:") != std::string::npos &&
             line.find("Video:") != std::string::npos) {
      ReadStreamLine(line, look);
      size_seen = look.width > 0;
    }
  }
  if (last_box.empty()) return;
  const int x1 = NumberAfter(last_box, "x1:", -1), x2 = NumberAfter(last_box, "x2:", -1);
  const int y1 = NumberAfter(last_box, "y1:", -1), y2 = NumberAfter(last_box, "y2:", -1);
  // A sample black throughout leaves the box inverted: it saw no picture.
  if (x1 < 0 || y1 < 0 || x2 < x1 || y2 < y1) return;
  if (look.x1 < 0) {
    look.x1 = x1, look.x2 = x2, look.y1 = y1, look.y2 = y2;
    return;
  }
  look.x1 = std::min(look.x1, x1);
  look.y1 = std::min(look.y1, y1);
  look.x2 = std::max(look.x2, x2);
  look.y2 = std::max(look.y2, y2);
}

TCropBars JudgeCrop(const TCropLook& look) {
  if (look.width <= 0 || look.height <= 0 || look.x1 < 0) return {};
  const int x2 = std::min(look.x2, look.width - 1), y2 = std::min(look.y2, look.height - 1);
  // A bar ends where the picture's first row or column begins; rounding
  // down to even keeps that row.
  TCropBars bars;
  bars.top = look.y1 / 2 * 2;
  bars.bottom = (look.height - 1 - y2) / 2 * 2;
  bars.left = look.x1 / 2 * 2;
  bars.right = (look.width - 1 - x2) / 2 * 2;
  const int kept_width = look.width - bars.left - bars.right;
  const int kept_height = look.height - bars.top - bars.bottom;
  if (kept_width < look.width * kLeastKept || kept_height < look.height * kLeastKept) return {};
  return bars;
}

bool SizeFollowsSource(const TEncodeJob& job, const TCropLook& look) {
  if (job.size.empty()) return true;
  return job.size == std::to_string(look.width) + "x" + std::to_string(look.height);
}

void PutCropInFront(TEncodeJob& job, TInputSource& source, const std::string& front_filter,
                    const TCropBars& bars, const TCropLook& look) {
  const int width = look.width - bars.left - bars.right;
  const int height = look.height - bars.top - bars.bottom;
  const std::string crop = "crop=" + std::to_string(width) + ":" + std::to_string(height) + ":" +
                           std::to_string(bars.left) + ":" + std::to_string(bars.top);
  const std::string front = Join(front_filter, crop);

  if (SizeFollowsSource(job, look) && !job.size.empty()) {
    // The source's own size becomes the cropped size, shown with the
    // source's pixels: stored shape times the pixels' shape.
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    char aspect[32];
    std::snprintf(
        aspect, sizeof aspect, "%.4f",
        static_cast<double>(width) * look.sar_num / (static_cast<double>(height) * look.sar_den));
    job.size = size;
    for (TOption& o : job.options) {
      if (o.name == "-s") o.value = size;
      if (o.name == "-aspect") o.value = aspect;
    }
  }

  for (size_t i = 0; i + 1 < source.video_map.size(); ++i) {
    if (source.video_map[i] != "-filter_complex") continue;
    std::string& graph = source.video_map[i + 1];
    const size_t input_end = graph.find(']');
    if (graph.rfind("[0:", 0) != 0 || input_end == std::string::npos) return;
    graph.insert(input_end + 1, front + "[fpcropped];[fpcropped]");
    // A burnt-in sub-picture is drawn on the whole stored picture, bars
    // included: it is shrunk by the crop's share and centred, so that a
    // subtitle placed in a bar stays whole.
    const size_t overlay = graph.find("]overlay");
    if (overlay == std::string::npos) return;
    const size_t label = graph.rfind('[', overlay);
    const std::string sub = graph.substr(label, overlay + 1 - label);
    const double share = std::min(static_cast<double>(width) / look.width,
                                  static_cast<double>(height) / look.height);
    char fit[128];
    std::snprintf(fit, sizeof fit, "scale=w=trunc(iw*%.6f/2)*2:h=trunc(ih*%.6f/2)*2", share, share);
    graph.replace(label, overlay + 1 - label + 7, "[fpsubfit]overlay=x=(W-w)/2:y=(H-h)/2");
    graph = sub + fit + "[fpsubfit];" + graph;
    return;
  }
  for (auto o = job.options.rbegin(); o != job.options.rend(); ++o) {
    if (o->name == "-vf" || o->name == "-filter:v") {
      o->value = front + "," + o->value;
      return;
    }
  }
  job.options.push_back({"-vf", front, true});
}

}  // namespace encoder
