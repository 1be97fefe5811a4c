// Letter case of names (executable names, extensions, keywords); the
// characters of UTF-8 text are names/utf8.h's.
#pragma once

#include <string>
#include <string_view>

#include "names/utf8.h"

namespace fp {

// text with A..Z turned into a..z; other bytes (UTF-8 among them) unchanged.
std::string LowerAscii(std::string_view text);

// The characters of UTF-8 text: names/utf8.h.
using names::Utf8Length;

}  // namespace fp
