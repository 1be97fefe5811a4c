// Whether jobs and the preview make interlaced pictures whole: by what the
// source shows (automatic), always, or never. Stored in the settings file
// as the position in the settings window's list.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace fp {

enum class TDeinterlace { Automatic = 0, Always = 1, Never = 2 };

// The settings file's value; missing, garbled or unknown gives Automatic.
TDeinterlace ReadDeinterlace(std::string_view exe_name);
std::string DeinterlaceValue(TDeinterlace mode);

// "auto", "always", "never" (any letter case) as the batch front takes them.
std::optional<TDeinterlace> ParseDeinterlace(std::string_view word);
// The same word, as the encoder's -deinterlace takes it.
const char* DeinterlaceWord(TDeinterlace mode);

}  // namespace fp
