// The whole console output of one encoder run, bounded: a very long log
// keeps its start and its end, where the reasons are.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace fp {

class TJobLog {
 public:
  explicit TJobLog(size_t head = 64 << 10, size_t tail = 192 << 10)
      : head_limit_(head), tail_limit_(tail) {}

  void Clear();
  void Append(std::string_view text);
  // The log, with a line where bytes were left out.
  std::string Text() const;

 private:
  size_t head_limit_;
  size_t tail_limit_;
  std::string head_;
  std::string tail_;
  size_t dropped_ = 0;
};

// An encoder's line as it may be shown: control characters and bytes that
// are not UTF-8 written as \xNN, so that a broken program's output cannot
// steer a terminal or spoil a text.
std::string PrintableLine(std::string_view line);

}  // namespace fp
