// Text made safe for where it goes: a terminal, a log, a JSON line, a line
// of the encoder's banner, an ffmpeg filter graph. One rule per place, kept
// here so that the encoder and the program write the same.
#pragma once

#include <string>
#include <string_view>

namespace names {

// text as it may reach a terminal or a log: every control character (C0,
// DEL, C1) and every byte that is not part of a UTF-8 character written as
// "\xHH" (upper-case digits; lower-case ones with lower_hex), so that no
// name or program output can move the cursor, recolour the screen or
// overwrite a line.
std::string PrintableText(std::string_view text, bool lower_hex = false);

// The batch's terminal text: PrintableText with lower-case digits.
inline std::string ShownText(std::string_view text) {
  return PrintableText(text, true);
}

// text as a JSON string, quotes included. A byte that is not part of a UTF-8
// character is written as the lone surrogate U+DC00 + byte, as Python's
// "surrogateescape" reads it back, so names of any bytes can be joined on.
std::string JsonString(std::string_view text);

// A file's own text (a title, a language) on one line of the encoder's
// banner: line breaks and tabs become spaces and ":" becomes U+2236 (which
// reads as a colon), so that no text can start a line or a field the
// program's parsers read.
std::string BannerSafe(std::string_view text);

// A path as an option value inside an ffmpeg filter graph: escaped once for
// the option's value and once more for the graph around it.
std::string FilterGraphPath(std::string_view path);

}  // namespace names
