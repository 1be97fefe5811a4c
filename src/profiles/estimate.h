// The bitrate estimate of a source row under the current choices, and the
// "Output Size" text it gives.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "profiles/catalogue.h"
#include "profiles/option_lists.h"
#include "sources/toriginalinfo.h"

namespace fp {

// A text that should hold a whole number does not.
class TNumberError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Whole number of a text, or TNumberError naming the text.
int StrToInt(const std::string& text);

struct TEstimateInput {
  int profile = 0;  // the selected profile code
  std::string extension;
  bool file_mode = true;
  const TOptionLists* lists = nullptr;
  const TVideoRateSlots* rate_slots = nullptr;
};

// Audio kbit/s at a quality position, and the narrow-band rates of ".3gp"
// and ".amr" (12.2 .. 4.75).
int AudioTableRate(int position);
double NarrowBandRate(int position);

// Whether the audio part is the source's own rate: its entry is chosen (the
// last position), outside ".mp4", the device profiles and today's formats,
// in file mode.
bool UsesSourceAudio(const TEstimateInput& input);

// A profile of today's formats without video (Opus, FLAC): no video part,
// no video options.
bool FormatsWithoutVideo(const TEstimateInput& input);

// The sample rate that goes with an audio table rate: 48000 above 192
// kbit/s, 44100 above 64, else 22050.
int AudioSampleRate(int table_kbits);

// FLAC's kbit/s at a quality position (which picks the sample rate) for 1
// or 2 channels.
int LosslessAudioRate(int position, int channels);

// The video part alone, kbit/s.
int VideoEstimate(const TEstimateInput& input, const Toriginalinfo& source);
// Video plus audio, kbit/s; TNumberError when a source figure it needs is not
// a number.
int BitrateEstimate(const TEstimateInput& input, const Toriginalinfo& source);

// kbps over seconds as megabytes, "597.81MB"; exponent form from 100000 MB.
std::string OutputSizeText(int64_t kbps, int64_t seconds, char decimal_point);
// The same over a row's duration text; "?" when the duration is unknown.
std::string OutputSizeText(int64_t kbps, const std::string& duration, char decimal_point);

}  // namespace fp
