// The batch's progress lines: one per item, redrawn as a live bar on a
// terminal, printed as plain lines at each tenth otherwise.
#pragma once

#include <optional>
#include <string>

namespace fp {

struct TItemProgress {
  std::string head;  // "[2/3] clip.mp4"
  double fraction = 0;
  std::optional<double> speed;  // source seconds per second
  std::optional<double> left;   // seconds
};

// "[2/3] clip.mp4  [#####.....]  42%  2.3x  0:12 left"; no bar for a
// bar_width of 0; the speed and the time left once they are known. With a
// width above 0 the head is shortened so that the line fits in it.
std::string ProgressLine(const TItemProgress& progress, int bar_width, int width = 0);

// "2 converted, 1 failed", with stopped and not started items when there are any.
std::string BatchSummary(int converted, int failed, int stopped, int not_started);

}  // namespace fp
