#include "profiles/crop_setting.h"

#include "platform/ini_file.h"
#include "platform/numbers.h"
#include "platform/text.h"
#include "profiles/settings_file.h"

namespace fp {

TCrop ReadCrop(std::string_view exe_name) {
  const std::optional<long long> value =
      ParseInteger(GetPrivateProfileString("output", "crop", "", SettingsFileName(exe_name)));
  return value && *value == 1 ? TCrop::Off : TCrop::Automatic;
}

std::string CropValue(TCrop mode) {
  return std::to_string(static_cast<int>(mode));
}

const char* CropWord(TCrop mode) {
  return mode == TCrop::Off ? "none" : "auto";
}

std::optional<std::string> ParseCropChoice(std::string_view text) {
  const std::string lower = LowerAscii(text);
  if (lower == "auto" || lower == "none") return lower;
  // Four even numbers: odd rows would part a chroma pair.
  size_t at = 0;
  for (int k = 0; k < 4; ++k) {
    const size_t end = k < 3 ? lower.find(':', at) : lower.size();
    if (end == std::string::npos || end == at || end - at > 5) return std::nullopt;
    const std::string part = lower.substr(at, end - at);
    if (part.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    if ((part.back() - '0') % 2 != 0) return std::nullopt;
    at = end + 1;
  }
  return lower;
}

}  // namespace fp
