#include "console.h"

#include <unistd.h>

#include <cerrno>

namespace encoder {

void WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<size_t>(n));
  }
}

void PrintLine(std::string_view text) {
  std::string line(text);
  line += "\r\n";
  WriteAll(STDOUT_FILENO, line);
}

void PrintError(std::string_view text) {
  std::string line = "register.dat: ";
  line += text;
  PrintLine(line);
}

}  // namespace encoder
