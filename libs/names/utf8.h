// The characters of UTF-8 text, and trimming: what the encoder and the
// program both cut names and texts with.
#pragma once

#include <string>
#include <string_view>

namespace names {

// The length of the well-formed UTF-8 character at text[at]: 1 for ASCII,
// 0 when the byte there begins none (a stray byte, an overlong form, a
// surrogate, a cut sequence).
size_t Utf8Length(std::string_view text, size_t at);

// The first bytes of text, at most max_bytes of them, never ending inside a
// character: a cut lands before the character it would split.
std::string_view Utf8Prefix(std::string_view text, size_t max_bytes);

// text without the characters of blanks at either end, or at its start.
std::string_view Trimmed(std::string_view text, std::string_view blanks = " ");
std::string_view TrimmedStart(std::string_view text, std::string_view blanks = " ");

// A row's caption as an output name starts from it: its leading spaces
// dropped (the list indents chapters with them).
std::string CaptionStem(std::string_view caption);

}  // namespace names
