#include "batch/batch_output.h"

#include <cerrno>
#include <cstring>

#include "batch/batch_arguments.h"

namespace fp {

void TRecordStream::Write(const std::string& text) {
  errno = 0;
  const bool written = std::fputs(text.c_str(), stream_) >= 0 && std::fflush(stream_) == 0;
  if (written || failed_) return;
  failed_ = true;
  const int error = errno;
  const std::string line = name_ + ": standard output cannot be written" +
                           (error ? std::string(": ") + std::strerror(error) : std::string()) +
                           "\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

int TRecordStream::Status(int status) const {
  return failed_ && status == kBatchAllConverted ? kBatchSomeFailed : status;
}

}  // namespace fp
