// AMR-NB encoding with libopencore-amrnb, which Debian's ffmpeg lacks: 8 kHz
// mono 16-bit samples in, "#!AMR\n" and storage-format frames out.
#pragma once

#include <string>
#include <string_view>

namespace encoder {

// The mode for a requested bitrate: the fastest of 4750 .. 12200 bit/s not
// above it (the slowest below 4750, 12200 when text is empty). False when the
// text is not a bitrate ("12200", "12.2k").
bool AmrModeForBitrate(const std::string& text, int& mode);

class TAmrNbEncoder {
 public:
  explicit TAmrNbEncoder(int mode);
  ~TAmrNbEncoder();
  TAmrNbEncoder(const TAmrNbEncoder&) = delete;
  TAmrNbEncoder& operator=(const TAmrNbEncoder&) = delete;

  static constexpr std::string_view kFileHeader = "#!AMR\n";

  // Takes s16le samples (any chunk size); returns the frames completed.
  std::string Feed(std::string_view pcm);
  // Encodes the last partial frame, padded with silence.
  std::string Finish();

 private:
  std::string EncodeFrame(const short* samples);

  void* state_;
  int mode_;
  std::string pending_;
};

}  // namespace encoder
