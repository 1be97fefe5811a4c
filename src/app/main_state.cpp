#include "app/main_state.h"

#include "platform/program_info.h"

namespace fp {

bool TMainState::FileMode() const {
  return IsFileEdition(exe_name);
}

}  // namespace fp
