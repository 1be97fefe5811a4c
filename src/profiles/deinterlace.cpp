#include "profiles/deinterlace.h"

#include "platform/ini_file.h"
#include "platform/numbers.h"
#include "platform/text.h"
#include "profiles/settings_file.h"

namespace fp {

TDeinterlace ReadDeinterlace(std::string_view exe_name) {
  const std::optional<long long> value = ParseInteger(
      GetPrivateProfileString("output", "deinterlace", "", SettingsFileName(exe_name)));
  if (value && (*value == 1 || *value == 2)) return static_cast<TDeinterlace>(*value);
  return TDeinterlace::Automatic;
}

std::string DeinterlaceValue(TDeinterlace mode) {
  return std::to_string(static_cast<int>(mode));
}

std::optional<TDeinterlace> ParseDeinterlace(std::string_view word) {
  const std::string lower = LowerAscii(word);
  for (TDeinterlace mode : {TDeinterlace::Automatic, TDeinterlace::Always, TDeinterlace::Never})
    if (lower == DeinterlaceWord(mode)) return mode;
  return std::nullopt;
}

const char* DeinterlaceWord(TDeinterlace mode) {
  switch (mode) {
    case TDeinterlace::Always:
      return "always";
    case TDeinterlace::Never:
      return "never";
    case TDeinterlace::Automatic:
      break;
  }
  return "auto";
}

}  // namespace fp
