// The batch's progress lines: one per item, redrawn as a live bar on a
// terminal, printed as plain lines at each tenth otherwise.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "names/escape.h"

namespace fp {

struct TItemProgress {
  std::string head;  // "[2/3] clip.mp4"
  double fraction = 0;
  std::optional<double> speed = {};  // source seconds per second
  std::optional<double> left = {};   // seconds
  // Source seconds done, for a source of unknown duration: told in place
  // of the bar and the percentage.
  std::optional<double> done = {};
};

// "[2/3] clip.mp4  [#####.....]  42%  2.3x  0:12 left"; no bar for a
// bar_width of 0; the speed and the time left once they are known; for a
// source of unknown duration "[2/3] raw.h264  1:05 done". With a width
// above 0 the head is shortened so that the line fits in it.
std::string ProgressLine(const TItemProgress& progress, int bar_width, int width = 0);

// Names and texts as they may reach a terminal, and as JSON strings:
// names/escape.h.
using names::JsonString;
using names::ShownText;

// "2 converted, 1 failed", with items already converted by an earlier run,
// stopped and not started items when there are any.
std::string BatchSummary(int converted, int failed, int stopped, int not_started, int done = 0);

}  // namespace fp
