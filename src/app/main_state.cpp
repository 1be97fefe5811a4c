#include "app/main_state.h"

#include "platform/text.h"

namespace fp {

bool TMainState::FileMode() const {
  return LowerAscii(exe_name).find("dvd") == std::string::npos;
}

}  // namespace fp
