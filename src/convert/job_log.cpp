#include "convert/job_log.h"

#include "names/escape.h"

namespace fp {

std::string PrintableLine(std::string_view line) {
  return names::PrintableText(line);
}

void TJobLog::Clear() {
  head_.clear();
  tail_.clear();
  dropped_ = 0;
}

void TJobLog::Append(std::string_view text) {
  if (head_.size() < head_limit_) {
    const size_t room = std::min(text.size(), head_limit_ - head_.size());
    head_.append(text.substr(0, room));
    text.remove_prefix(room);
  }
  tail_.append(text);
  // Trim in large steps, so that a stream of small pieces stays cheap.
  if (tail_.size() > 2 * tail_limit_) {
    const size_t cut = tail_.size() - tail_limit_;
    dropped_ += cut;
    tail_.erase(0, cut);
  }
}

std::string TJobLog::Text() const {
  std::string tail = tail_;
  size_t dropped = dropped_;
  if (tail.size() > tail_limit_) {
    dropped += tail.size() - tail_limit_;
    tail.erase(0, tail.size() - tail_limit_);
  }
  if (dropped == 0) return head_ + tail;
  return head_ + "\n[... " + std::to_string(dropped) + " bytes left out ...]\n" + tail;
}

}  // namespace fp
