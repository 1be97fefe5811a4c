// Re-prints ffmpeg's "-progress" blocks (key=value lines up to "progress=")
// as the progress lines the program parses: "time=" in seconds with two
// decimals, then "bitrate=", ended by CR alone.
#pragma once

#include <string>
#include <string_view>

namespace encoder {

class TProgressReprinter {
 public:
  // Takes the next chunk of ffmpeg's progress stream; prints each finished
  // block at once.
  void Feed(std::string_view chunk);
  // The output time of the last block, in microseconds.
  long long LastTimeUs() const { return time_us_; }

 private:
  void TakeLine(std::string_view line);

  std::string pending_;
  std::string frame_ = "0";
  std::string bitrate_ = "N/A";
  long long time_us_ = 0;
};

// Formats one progress line, e.g. "frame=12 time=3.40 bitrate=800.0kbits/s\r".
std::string ProgressLine(std::string_view frame, long long time_us, std::string_view bitrate);

// Passes ffmpeg's message lines through, each ended by CR LF.
class TLinePassThrough {
 public:
  void Feed(std::string_view chunk);
  // Prints an unterminated last line.
  void Flush();

 private:
  std::string pending_;
};

}  // namespace encoder
