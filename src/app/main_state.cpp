#include "app/main_state.h"

#include <algorithm>
#include <cctype>

namespace fp {

bool TMainState::FileMode() const {
  std::string lower = exe_name;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower.find("dvd") == std::string::npos;
}

}  // namespace fp
