#include "probe_each.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

#include "console.h"
#include "probe.h"

namespace encoder {

int RunProbeEach() {
  std::string path;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // The program closed our input: there is nothing more to read. A path
    // without its end is a request cut short, not one to answer.
    if (n <= 0) return 0;
    for (ssize_t i = 0; i < n; ++i) {
      if (buffer[i] != '\0') {
        path += buffer[i];
        continue;
      }
      ProbeFile(path, std::chrono::steady_clock::now() + ProbeTimeLimit());
      WriteAll(STDOUT_FILENO, std::string_view("\0", 1));
      path.clear();
    }
  }
}

}  // namespace encoder
