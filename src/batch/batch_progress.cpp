#include "batch/batch_progress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/queue_progress.h"
#include "names/utf8.h"

namespace fp {

std::string ProgressLine(const TItemProgress& progress, int bar_width, int width) {
  const double fraction = std::clamp(progress.fraction, 0.0, 1.0);
  std::string tail = "  ";
  char figures[64];
  if (progress.done) {
    tail += TimeDoneText(*progress.done);
  } else {
    if (bar_width > 0) {
      const int filled = static_cast<int>(std::floor(fraction * bar_width));
      tail += "[" + std::string(filled, '#') + std::string(bar_width - filled, '.') + "] ";
    }
    std::snprintf(figures, sizeof figures, "%3d%%", static_cast<int>(std::floor(fraction * 100)));
    tail += figures;
  }
  if (progress.speed) {
    std::snprintf(figures, sizeof figures, "  %.1fx", *progress.speed);
    tail += figures;
  }
  if (progress.left) tail += "  " + ClockText(*progress.left) + " left";
  std::string head = progress.head;
  if (width > 0 && head.size() + tail.size() > static_cast<size_t>(width)) {
    const size_t room =
        static_cast<size_t>(std::max<int>(width - static_cast<int>(tail.size()), 8));
    if (head.size() > room) head = std::string(names::Utf8Prefix(head, room - 3)) + "...";
  }
  return head + tail;
}

std::string BatchSummary(int converted, int failed, int stopped, int not_started, int done) {
  std::string text = std::to_string(converted) + " converted";
  if (done > 0) text += ", " + std::to_string(done) + " already converted";
  if (failed > 0) text += ", " + std::to_string(failed) + " failed";
  if (stopped > 0) text += ", " + std::to_string(stopped) + " stopped";
  if (not_started > 0) text += ", " + std::to_string(not_started) + " not started";
  return text;
}

}  // namespace fp
