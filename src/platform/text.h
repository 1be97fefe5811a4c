// Letter case of names: executable names, extensions, keywords.
#pragma once

#include <string>
#include <string_view>

namespace fp {

// text with A..Z turned into a..z; other bytes (UTF-8 among them) unchanged.
std::string LowerAscii(std::string_view text);

}  // namespace fp
