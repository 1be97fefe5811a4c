// Re-prints ffmpeg's "-progress" blocks (key=value lines up to "progress=")
// as the progress lines the program parses: "time=" in seconds with two
// decimals, then "bitrate=", ended by CR alone.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "names/escape.h"

namespace encoder {

class TProgressReprinter {
 public:
  // Takes the next chunk of ffmpeg's progress stream; prints each finished
  // block at once.
  void Feed(std::string_view chunk);
  // The output time of the last block, in microseconds.
  long long LastTimeUs() const { return time_us_; }
  // Printed times: shift_us later (a resumed run tells the source's time),
  // or always hold_us when it is not negative (a pass after the picture's).
  void ShowShifted(long long shift_us) { shift_us_ = shift_us; }
  void ShowHeld(long long hold_us) { hold_us_ = hold_us; }
  // Each block goes to tell instead of being printed (runs side by side
  // tell one sum).
  using TTell = std::function<void(long long frame, long long time_us, std::string_view bitrate)>;
  void TellTo(TTell tell) { tell_ = std::move(tell); }

 private:
  void TakeLine(std::string_view line);

  std::string pending_;
  std::string frame_ = "0";
  std::string bitrate_ = "N/A";
  long long time_us_ = 0;
  long long shift_us_ = 0;
  long long hold_us_ = -1;
  TTell tell_;
};

// Formats one progress line, e.g. "frame=12 time=3.40 bitrate=800.0kbits/s\r".
std::string ProgressLine(std::string_view frame, long long time_us, std::string_view bitrate);

// Passes ffmpeg's message lines through, each ended by CR LF, with control
// characters and bytes that are not UTF-8 written as \xNN, and the names
// ffmpeg was given for the output (a descriptor's, the hidden temporary
// file's) told as the output's own name.
class TLinePassThrough {
 public:
  TLinePassThrough() = default;
  TLinePassThrough(std::vector<std::string> given_names, std::string output)
      : given_names_(std::move(given_names)), output_(std::move(output)) {}
  void Feed(std::string_view chunk);
  // Prints an unterminated last line.
  void Flush();

 private:
  void Print(std::string_view line) const;

  std::string pending_;
  std::vector<std::string> given_names_;  // longest first where one holds another
  std::string output_;
};

// text with control characters and bytes that are not UTF-8 as \xNN.
using names::PrintableText;

}  // namespace encoder
