#include "platform/home_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace fp {

void SettleHomeVariable() {
  if (const char* home = std::getenv("HOME"); home && *home) return;
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  struct passwd entry;
  struct passwd* found = nullptr;
  // Without an account the home stays unknown; Qt then takes "/" as before.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir && *found->pw_dir)
    setenv("HOME", found->pw_dir, 1);
}

}  // namespace fp
