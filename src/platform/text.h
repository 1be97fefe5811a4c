// Letter case of names (executable names, extensions, keywords), and the
// characters of UTF-8 text.
#pragma once

#include <string>
#include <string_view>

namespace fp {

// text with A..Z turned into a..z; other bytes (UTF-8 among them) unchanged.
std::string LowerAscii(std::string_view text);

// The length of the well-formed UTF-8 character at text[at]: 1 for ASCII,
// 0 when the byte there begins none (a stray byte, an overlong form, a
// surrogate, a cut sequence).
size_t Utf8Length(std::string_view text, size_t at);

}  // namespace fp
