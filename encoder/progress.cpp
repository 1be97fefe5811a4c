#include "progress.h"

#include <unistd.h>

#include <charconv>
#include <cinttypes>
#include <cstdio>

#include "console.h"

namespace encoder {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.remove_suffix(1);
  return s;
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
    WriteAll(STDOUT_FILENO, ProgressLine(frame_, time_us_, bitrate_));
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

namespace {

// The length of the well-formed UTF-8 sequence at text[at], or 0.
size_t Utf8Length(std::string_view text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  size_t length = 0;
  unsigned min = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, min = 0x10000;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  unsigned code = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(at + i) & 0x3F);
  }
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  return code < min || code > 0x10FFFF || surrogate ? 0 : length;
}

}  // namespace

std::string PrintableText(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7F) {
      shown += text[i++];
      continue;
    }
    if (const size_t n = c >= 0x80 ? Utf8Length(text, i) : 0; n > 0) {
      shown.append(text.substr(i, n));
      i += n;
      continue;
    }
    char code[5];
    std::snprintf(code, sizeof code, "\\x%02X", c);
    shown += code;
    ++i;
  }
  return shown;
}

}  // namespace encoder
