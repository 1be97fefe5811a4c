/*
 * Reads the encoder's console text as it arrives in chunks. ScanLines finds each CR, LF or CR LF
 * line end in a pending buffer, calls back at each one, and then erases the complete lines. A
 * trailing partial line stays pending for the next chunk. The callbacks in ScanJobText and
 * ScanProbeText parse the whole pending text, not only the line just ended. The banner parsers
 * look only at CR-ended pieces and reach back at most 10 characters for a number.
 */
#include "convert/encoder_output.h"

#include <algorithm>
#include <cstdio>

#include "platform/numbers.h"

namespace fp {

namespace {

// A whole text as an integer, leading blanks and a sign allowed.
bool ToInt64(std::string_view text, int64_t& value) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  const std::optional<long long> number = ParseInteger(text);
  if (number) value = *number;
  return number.has_value();
}

// std::string_view::substr throws when pos is past the end, so such a pos gives an empty view
// instead.
std::string_view Piece(std::string_view text, size_t pos, size_t count) {
  if (pos >= text.size()) return {};
  return text.substr(pos, count);
}

// The first piece ending with a CR that holds key, CR included.
std::string_view FirstCrPieceWith(std::string_view text, std::string_view key) {
  size_t start = 0;
  // Each piece runs from just after the previous CR through the next one, so any text after the
  // last CR is never searched.
  for (size_t cr = text.find('\r'); cr != std::string_view::npos; cr = text.find('\r', start)) {
    std::string_view piece = text.substr(start, cr - start + 1);
    if (piece.find(key) != std::string_view::npos) return piece;
    start = cr + 1;
  }
  return {};
}

// Walks the line ends of pending in order, then drops the consumed lines.
template <typename OnLineEnd>
void ScanLines(std::string& pending, OnLineEnd on_line_end) {
  size_t consumed = 0;
  size_t i = 0;
  while (i < pending.size()) {
    const char c = pending[i];
    if (c != '\r' && c != '\n') {
      ++i;
      continue;
    }
    on_line_end(std::string_view(pending).substr(consumed, i - consumed));
    // A CR LF pair ends one line.
    i += (c == '\r' && i + 1 < pending.size() && pending[i + 1] == '\n') ? 2 : 1;
    consumed = i;
  }
  pending.erase(0, consumed);
}

}  // namespace

int64_t ParseProgressSeconds(std::string_view text) {
  const size_t p = text.find("time=");
  const size_t q = text.find("bitrate=");
  if (p == std::string_view::npos || q == std::string_view::npos || q <= p) return 0;
  const size_t start = p + 5;
  // The window starts after "time=", and cutting it at the first dot leaves the whole seconds:
  // "time=65.20 bitrate=" gives 65.
  const std::string_view window = Piece(text, start, q > p + 4 ? q - p - 4 : 0);
  const size_t dot = window.find('.');
  if (dot == std::string_view::npos) return 0;
  int64_t seconds;
  if (!ToInt64(window.substr(0, dot), seconds) || seconds > 100000) return 0;
  return seconds;
}

std::string ValueBeforeKbps(std::string_view text, std::string_view key) {
  const std::string_view piece = FirstCrPieceWith(text, key);
  const size_t unit = piece.find(" kb/s");
  if (unit == std::string_view::npos) return {};
  // The value runs from the nearest blank within 10 characters before " kb/s", so "  1411 kb/s"
  // gives "1411". With no blank there, it is those 10 characters.
  const size_t lowest = unit >= 10 ? unit - 10 : 0;
  for (size_t i = unit; i > lowest; --i)
    if (piece[i - 1] == ' ') return std::string(piece.substr(i, unit - i));
  return std::string(piece.substr(lowest, unit - lowest));
}

std::string FrameSize(std::string_view text) {
  std::string_view piece = FirstCrPieceWith(text, "Video:");
  if (piece.empty()) return {};
  // Searching only after "Video:" and without the CR keeps the 'x' and the digit scan inside the
  // video description.
  piece = piece.substr(piece.find("Video:"));
  piece.remove_suffix(1);
  const size_t x = piece.find('x');
  if (x == std::string_view::npos) return {};
  const size_t lowest = x >= 10 ? x - 10 : 0;
  size_t begin = lowest;
  // For "Video: h264, 640x480 [SAR", the search goes back from the 'x' to the blank for "640",
  // then forward over up to 10 digits for "480", giving "640x480".
  for (size_t i = x; i > lowest; --i) {
    if (piece[i - 1] == ' ') {
      begin = i;
      break;
    }
  }
  size_t end = x + 1;
  while (end < piece.size() && end <= x + 10 && piece[end] >= '0' && piece[end] <= '9') ++end;
  return std::string(piece.substr(begin, end - begin));
}

std::string DisplayAspectText(std::string_view text) {
  std::string_view piece = FirstCrPieceWith(text, "Video:");
  const size_t dar = piece.find(" DAR ");
  if (dar == std::string_view::npos) return {};
  piece = piece.substr(dar + 5);
  // Only digits and colons are kept, so "16:9]" gives "16:9". With nothing after them, the rest of
  // the piece is kept.
  const size_t end = piece.find_first_not_of("0123456789:");
  return std::string(piece.substr(0, end));
}

void ScanJobText(std::string& pending, const std::function<void(int64_t)>& on_seconds,
                 std::deque<std::string>& tail, size_t tail_limit) {
  ScanLines(pending, [&](std::string_view line) {
    // Progress is read from everything still pending, so the first "time=" in it drives every
    // report within one chunk.
    const int64_t seconds = ParseProgressSeconds(pending);
    if (seconds != 0) on_seconds(seconds);
    // Empty lines and progress lines stay out of tail, which keeps only the last tail_limit lines.
    if (!line.empty() && line.find("time=") == std::string_view::npos) {
      tail.emplace_back(line);
      while (tail.size() > tail_limit) tail.pop_front();
    }
  });
}

std::string ProbeDurationText(std::string_view text) {
  // Hours of any number of digits, minutes and seconds of two, hundredths.
  size_t at = 0;
  const auto digits = [&](size_t least, size_t most) {
    const size_t from = at;
    while (at < text.size() && at - from < most && text[at] >= '0' && text[at] <= '9') ++at;
    return at - from >= least ? text.substr(from, at - from) : std::string_view();
  };
  const auto colon = [&] { return at < text.size() && text[at++] == ':'; };
  const std::string_view hours = digits(2, 5);
  const std::string_view minutes = !hours.empty() && colon() ? digits(2, 2) : std::string_view();
  const std::string_view seconds = !minutes.empty() && colon() ? digits(2, 2) : std::string_view();
  // A text without hh:mm:ss, such as "N/A, start: 0", gives its first 8 characters unchanged.
  if (seconds.empty()) return std::string(Piece(text, 0, 8));
  std::string_view fraction;
  if (at < text.size() && text[at] == '.') ++at, fraction = digits(1, 9);
  int64_t total = 0;
  ToInt64(hours, total);
  // "01:02:03.45" becomes 1*3600 + 2*60 + 3 = 3723 seconds before it is formatted.
  total = total * 3600 + ParseInteger(minutes).value_or(0) * 60 + ParseInteger(seconds).value_or(0);
  // A clip shorter than a second lasts all the same: one second, not none.
  if (total == 0 && fraction.find_first_not_of('0') != std::string_view::npos) total = 1;
  return TimeText(total);
}

void ScanProbeText(std::string& pending, TProbeResults& results) {
  ScanLines(pending, [&](std::string_view) {
    // duration + 10 skips "Duration: ". The duration is replaced only when that key is present,
    // while the fields below are set each time, even when empty.
    const size_t duration = pending.find("Duration:");
    if (duration != std::string::npos)
      results.probe_duration = ProbeDurationText(
          std::string_view(pending).substr(std::min(pending.size(), duration + 10)));
    results.probe_total_kbps = ValueBeforeKbps(pending, "bitrate:");
    results.probe_video_kbps = ValueBeforeKbps(pending, "Video:");
    results.probe_audio_kbps = ValueBeforeKbps(pending, "Audio:");
    results.probe_size = FrameSize(pending);
    results.probe_display_aspect = DisplayAspectText(pending);
  });
}

}  // namespace fp
