// Whether jobs crop a source's black bars where the output's size is free:
// automatic (the encoder finds them) or off. Stored in the settings file as
// the position in the settings window's list. The batch front may also give
// the bars themselves.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace fp {

enum class TCrop { Automatic = 0, Off = 1 };

// The settings file's value; missing, garbled or unknown gives Automatic.
TCrop ReadCrop(std::string_view exe_name);
std::string CropValue(TCrop mode);

// The encoder's -crop word for a mode: "auto" or "none".
const char* CropWord(TCrop mode);

// "auto", "none" (any letter case) or "T:B:L:R" (even pixel counts, top,
// bottom, left, right) as the batch front takes them, in the encoder's
// spelling; nothing for anything else.
std::optional<std::string> ParseCropChoice(std::string_view text);

}  // namespace fp
