// The batch's progress lines: one per item, redrawn as a live bar on a
// terminal, printed as plain lines at each tenth otherwise.
#pragma once

#include <optional>
#include <string>
#include <string_view>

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

// text as it may reach a terminal: every control character (C0, DEL, C1) and
// every byte that is not part of a UTF-8 character shown as \xHH, so that no
// name can move the cursor, recolour the screen or overwrite a line.
std::string ShownText(std::string_view text);

// text as a JSON string, quotes included. A byte that is not part of a UTF-8
// character is written as the lone surrogate U+DC00 + byte, as Python's
// "surrogateescape" reads it back, so names of any bytes can be joined on.
std::string JsonString(std::string_view text);

// "2 converted, 1 failed", with stopped and not started items when there are any.
std::string BatchSummary(int converted, int failed, int stopped, int not_started);

}  // namespace fp
