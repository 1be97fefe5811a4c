#include "progress.h"

#include <unistd.h>

#include <charconv>
#include <cinttypes>
#include <cstdio>

#include "console.h"
#include "names/utf8.h"

namespace encoder {
namespace {

std::string_view Trim(std::string_view s) {
  return names::Trimmed(s, " \r");
}

}  // namespace

std::string ProgressLine(std::string_view frame, long long time_us, std::string_view bitrate) {
  // The program reads whole seconds before the "."; a negative start offset
  // would read as no progress at all.
  if (time_us < 0) time_us = 0;
  char time[48];
  std::snprintf(time, sizeof time, "%lld.%02lld", time_us / 1000000, time_us % 1000000 / 10000);
  std::string line = "frame=";
  line += frame;
  line += " time=";
  line += time;
  line += " bitrate=";
  line += bitrate;
  line += "\r";
  return line;
}

void TProgressReprinter::Feed(std::string_view chunk) {
  pending_ += chunk;
  size_t start = 0;
  for (size_t end; (end = pending_.find('\n', start)) != std::string::npos; start = end + 1)
    TakeLine(std::string_view(pending_).substr(start, end - start));
  pending_.erase(0, start);
}

void TProgressReprinter::TakeLine(std::string_view line) {
  size_t eq = line.find('=');
  if (eq == std::string_view::npos) return;
  std::string_view key = Trim(line.substr(0, eq));
  std::string_view value = Trim(line.substr(eq + 1));
  if (key == "frame") {
    frame_ = value;
  } else if (key == "bitrate") {
    bitrate_ = value.empty() ? "N/A" : std::string(value);
  } else if (key == "out_time_us") {
    // "N/A" before the first packet is written: keep the last time.
    long long us;
    auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), us);
    if (ec == std::errc() && ptr == value.data() + value.size()) time_us_ = us;
  } else if (key == "progress") {
    if (tell_) {
      long long frame = 0;
      std::from_chars(frame_.data(), frame_.data() + frame_.size(), frame);
      tell_(frame, time_us_, bitrate_);
      return;
    }
    const long long shown = hold_us_ >= 0 ? hold_us_ : shift_us_ + time_us_;
    WriteAll(STDOUT_FILENO, ProgressLine(frame_, shown, bitrate_));
  }
}

void TLinePassThrough::Feed(std::string_view chunk) {
  pending_ += chunk;
  size_t start = 0;
  for (size_t end; (end = pending_.find_first_of("\r\n", start)) != std::string::npos;
       start = end + 1) {
    std::string_view line = std::string_view(pending_).substr(start, end - start);
    if (!Trim(line).empty()) Print(line);
  }
  pending_.erase(0, start);
}

void TLinePassThrough::Flush() {
  if (!Trim(pending_).empty()) Print(pending_);
  pending_.clear();
}

void TLinePassThrough::Print(std::string_view raw) const {
  std::string line(raw);
  for (const std::string& name : given_names_) {
    if (name.empty()) continue;
    for (size_t at = 0; (at = line.find(name, at)) != std::string::npos; at += output_.size())
      line.replace(at, name.size(), output_);
  }
  PrintLine(PrintableText(line));
}

}  // namespace encoder
