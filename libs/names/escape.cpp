#include "names/escape.h"

#include <cstdio>

#include "names/utf8.h"

namespace names {

std::string PrintableText(std::string_view text, bool lower_hex) {
  std::string shown;
  shown.reserve(text.size());
  const char* format = lower_hex ? "\\x%02x" : "\\x%02X";
  while (!text.empty()) {
    const size_t length = Utf8Length(text, 0);
    const auto c = static_cast<unsigned char>(text[0]);
    // U+0080..U+009F, the C1 controls, are 0xC2 0x80..0x9F in UTF-8.
    const bool control = length == 0 || (length == 1 && (c < 0x20 || c == 0x7F)) ||
                         (length == 2 && c == 0xC2 && static_cast<unsigned char>(text[1]) < 0xA0);
    const size_t taken = length == 0 ? 1 : length;
    if (control) {
      char code[5];
      for (size_t i = 0; i < taken; ++i) {
        std::snprintf(code, sizeof code, format, static_cast<unsigned char>(text[i]));
        shown += code;
      }
    } else {
      shown.append(text.substr(0, taken));
    }
    text.remove_prefix(taken);
  }
  return shown;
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

std::string BannerSafe(std::string_view text) {
  std::string safe;
  for (char c : text) {
    if (c == '\r' || c == '\n' || c == '\t')
      safe += ' ';
    else if (c == ':')
      safe += "\xE2\x88\xB6";  // RATIO, which reads as a colon
    else
      safe += c;
  }
  return safe;
}

std::string FilterGraphPath(std::string_view path) {
  std::string value;
  for (char c : path) {
    if (c == '\\' || c == '\'' || c == ':') value += '\\';
    value += c;
  }
  std::string graph;
  for (char c : value) {
    if (c == '\\' || c == '\'' || c == '[' || c == ']' || c == ',' || c == ';') graph += '\\';
    graph += c;
  }
  return graph;
}

}  // namespace names
