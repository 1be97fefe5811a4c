#include "profiles/estimate.h"

#include <climits>
#include <cmath>
#include <cstdio>

#include "platform/numbers.h"
#include "profiles/profile_table.h"

namespace fp {

namespace {

constexpr int kAudioTable[5] = {320, 192, 128, 64, 32};
constexpr double kNarrowBand[5] = {12.2, 10.2, 7.4, 5.9, 4.75};
constexpr double kFactorGeneral[5] = {6.25, 4.16, 3.33, 2.13, 1.51};
constexpr double kFactorMini[5] = {3.33, 2.13, 1.51, 1.06, 0.8};
constexpr double kFactorExcellent[5] = {10.41, 8.33, 6.25, 4.16, 3.33};
// H.265, AV1 and VP9 look as good as H.264 at about two thirds of its rate.
constexpr double kFactorEfficient[5] = {4.16, 2.78, 2.22, 1.42, 1.0};
// Lossless audio keeps about this share of 16-bit PCM.
constexpr double kLosslessShare = 0.6;

const double* FactorTable(int profile) {
  if (profile >= kFirstFormatsProfile && profile <= 138) return kFactorEfficient;
  if (profile == 118 || profile == 121) return kFactorMini;
  if (profile == 120 || profile == 123) return kFactorExcellent;
  return kFactorGeneral;  // 119 and 122 use the general figures too
}

bool InTable(int position) {
  return position >= 0 && position < 5;
}

// Rounds to the nearest integer, halves to even.
int RoundEven(double value) {
  return static_cast<int>(std::nearbyint(value));
}

bool TryInt(std::string_view text, int& value) {
  const std::optional<long long> number = ParseInteger(text);
  if (!number || *number < INT_MIN || *number > INT_MAX) return false;
  value = static_cast<int>(*number);
  return true;
}

std::string_view AfterX(std::string_view size) {
  const size_t x = size.find('x');
  return x == std::string_view::npos ? std::string_view() : size.substr(x + 1);
}

}  // namespace

int StrToInt(const std::string& text) {
  int value = 0;
  if (!TryInt(text, value)) throw TNumberError("'" + text + "' is not a valid integer value");
  return value;
}

int AudioTableRate(int position) {
  return InTable(position) ? kAudioTable[position] : 0;
}

double NarrowBandRate(int position) {
  // The source-quality entry asks for the best a narrow band can carry.
  return InTable(position) ? kNarrowBand[position] : kNarrowBand[0];
}

bool UsesSourceAudio(const TEstimateInput& in) {
  return in.extension != ".mp4" && in.lists->audio.SelectedIsLast() &&
         (in.profile < 27 || IsEstimatedRateProfile(in.profile)) && in.file_mode &&
         !IsFormatsProfile(in.profile);
}

bool FormatsWithoutVideo(const TEstimateInput& in) {
  return IsFormatsProfile(in.profile) && (*in.rate_slots)[0] == "*";
}

int AudioSampleRate(int table_kbits) {
  return table_kbits > 192 ? 48000 : table_kbits > 64 ? 44100 : 22050;
}

int LosslessAudioRate(int position, int channels) {
  const int kbits = AudioTableRate(InTable(position) ? position : 2);
  return RoundEven(AudioSampleRate(kbits) * channels * 16 * kLosslessShare / 1000);
}

int VideoEstimate(const TEstimateInput& in, const Toriginalinfo& source) {
  const TOptionLists& lists = *in.lists;
  const int vq = lists.video.selected;
  if (IsCatalogueRateProfile(in.profile)) {
    const TVideoRateSlots& rate_slots = *in.rate_slots;
    if (rate_slots[0] == "*" || !InTable(vq)) return 0;
    return StrToInt(rate_slots[vq]);
  }
  if (FormatsWithoutVideo(in)) return 0;
  // Today's formats list no source quality: their last entry is "Lower Quality".
  if (lists.video.SelectedIsLast() && in.file_mode && !IsFormatsProfile(in.profile))
    return StrToInt(source.video_bitrate);
  if (!InTable(vq)) return 0;
  const double factor = FactorTable(in.profile)[vq];
  if (lists.size.SelectedIsLast())
    return RoundEven(StrToInt(std::string(AfterX(source.frame_size))) * factor);
  // Held here: a view into the returned text would outlive it.
  const std::string selected = lists.size.SelectedText();
  std::string_view height = AfterX(selected);
  height = height.substr(0, height.find('('));
  int pixels = 0;
  // A size without a height, such as "PAL", has no video part to estimate.
  if (!TryInt(height, pixels)) return 0;
  return RoundEven(pixels * factor);
}

int BitrateEstimate(const TEstimateInput& in, const Toriginalinfo& source) {
  if (in.profile == 112) return 1393;
  if (in.profile == 113) return 1948;
  if (in.profile == 114) return 3222;
  const int video = VideoEstimate(in, source);
  const TOptionLists& lists = *in.lists;
  const int aq = lists.audio.selected;
  int audio;
  if (UsesSourceAudio(in))
    audio = StrToInt(source.audio_bitrate);
  else
    audio = AudioTableRate(aq);
  if (in.extension == ".3gp" || in.extension == ".amr") audio = RoundEven(NarrowBandRate(aq));
  if (in.extension == ".flac") audio = LosslessAudioRate(aq, lists.channel.selected == 0 ? 1 : 2);
  return video + audio;
}

std::string OutputSizeText(int64_t kbps, int64_t seconds, char decimal_point) {
  const double megabytes = static_cast<double>(kbps * seconds) / 8 / 1024 * 1000 / 1024;
  char text[64];
  if (std::fabs(megabytes) < 99999.995) {
    std::snprintf(text, sizeof text, "%.2f", megabytes);
  } else {
    // Five significant digits, the exponent with its sign and three digits.
    const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(megabytes))));
    std::snprintf(text, sizeof text, "%.4fE%c%03d", megabytes / std::pow(10.0, exponent),
                  exponent < 0 ? '-' : '+', std::abs(exponent));
  }
  std::string result = text;
  for (char& c : result)
    if (c == '.') c = decimal_point;
  return result + "MB";
}

std::string OutputSizeText(int64_t kbps, const std::string& duration, char decimal_point) {
  if (duration == kUnknownDuration) return "?";
  return OutputSizeText(kbps, HmsToSeconds(duration), decimal_point);
}

}  // namespace fp
