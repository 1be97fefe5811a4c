#include "batch/batch_progress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/queue_progress.h"
#include "platform/text.h"

namespace fp {

namespace {

// The first count bytes of text, not cutting a UTF-8 character.
std::string Prefix(const std::string& text, size_t count) {
  if (count >= text.size()) return text;
  while (count > 0 && (static_cast<unsigned char>(text[count]) & 0xc0) == 0x80) --count;
  return text.substr(0, count);
}

void AppendEscaped(std::string& out, std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (const char b : bytes) {
    const auto c = static_cast<unsigned char>(b);
    out += "\\x";
    out += kHex[c >> 4];
    out += kHex[c & 0xf];
  }
}

}  // namespace

std::string ShownText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const size_t length = Utf8Length(text, 0);
    const auto c = static_cast<unsigned char>(text[0]);
    // U+0080..U+009F, the C1 controls, are 0xc2 0x80..0x9f in UTF-8.
    const bool control = length == 0 || (length == 1 && (c < 0x20 || c == 0x7f)) ||
                         (length == 2 && c == 0xc2 && static_cast<unsigned char>(text[1]) < 0xa0);
    const size_t taken = length == 0 ? 1 : length;
    if (control)
      AppendEscaped(out, text.substr(0, taken));
    else
      out.append(text.substr(0, taken));
    text.remove_prefix(taken);
  }
  return out;
}

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  char escape[8];
  while (!text.empty()) {
    const size_t length = Utf8Length(text, 0);
    const auto c = static_cast<unsigned char>(text[0]);
    if (length == 0) {
      std::snprintf(escape, sizeof escape, "\\udc%02x", c);
      out += escape;
      text.remove_prefix(1);
      continue;
    }
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
    } else {
      out.append(text.substr(0, length));
    }
    text.remove_prefix(length);
  }
  return out + "\"";
}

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
    if (head.size() > room) head = Prefix(head, room - 3) + "...";
  }
  return head + tail;
}

std::string BatchSummary(int converted, int failed, int stopped, int not_started) {
  std::string text = std::to_string(converted) + " converted";
  if (failed > 0) text += ", " + std::to_string(failed) + " failed";
  if (stopped > 0) text += ", " + std::to_string(stopped) + " stopped";
  if (not_started > 0) text += ", " + std::to_string(not_started) + " not started";
  return text;
}

}  // namespace fp
