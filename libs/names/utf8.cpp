/*
 * Measures and cuts UTF-8 text, and strips blank characters from its ends. Utf8Length decodes the
 * character at one offset and rejects ill-formed sequences. Utf8Prefix uses it to tell whether a
 * byte cut would split a character. Trimmed builds on TrimmedStart.
 */
#include "names/utf8.h"

namespace names {

size_t Utf8Length(std::string_view text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  size_t length = 0;
  unsigned min = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, min = 0x10000;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  // Keeps the lead byte's payload bits: 0x7F >> 2 is 0x1F, >> 3 is 0x0F, >> 4 is 0x07. For C3 A9
  // the code is 0x03 << 6 | 0x29 = 0xE9, which is at least 0x80, so the length is 2.
  unsigned code = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(at + i) & 0x3F);
  }
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  // Overlong forms fall below min, as E0 80 80 gives 0, under 0x800.
  return code < min || code > 0x10FFFF || surrogate ? 0 : length;
}

std::string_view Utf8Prefix(std::string_view text, size_t max_bytes) {
  if (max_bytes >= text.size()) return text;
  size_t cut = max_bytes;
  // Back to the start of the character the cut would split: at most three
  // continuation bytes.
  for (size_t back = 0; back < 3 && cut > 0; ++back) {
    if ((static_cast<unsigned char>(text[cut]) & 0xC0) != 0x80) break;
    --cut;
  }
  // Only a whole character that crosses the cut moves it; stray bytes are
  // no character and are cut anywhere.
  const size_t length = Utf8Length(text, cut);
  // For "aé" (61 C3 A9) cut at 2, the cut backs up to 1. The C3 A9 character ends at 3, past 2, so
  // only "a" is kept.
  if (length == 0 || cut + length <= max_bytes) cut = max_bytes;
  return text.substr(0, cut);
}

std::string_view Trimmed(std::string_view text, std::string_view blanks) {
  text = TrimmedStart(text, blanks);
  const size_t last = text.find_last_not_of(blanks);
  // An all-blank text yields an empty view.
  return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

std::string_view TrimmedStart(std::string_view text, std::string_view blanks) {
  const size_t first = text.find_first_not_of(blanks);
  return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

std::string CaptionStem(std::string_view caption) {
  return std::string(TrimmedStart(caption, " "));
}

}  // namespace names
