#include "convert/option_builders.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "names/utf8.h"
#include "platform/text.h"
#include "profiles/estimate.h"
#include "profiles/profile_table.h"
#include "sources/display_shape.h"
#include "sources/frame_rate.h"

namespace fp {

namespace {

TEstimateInput EstimateInput(const TOptionContext& c) {
  return {c.profile, c.extension, c.file_mode, c.lists, c.rate_slots};
}

bool NarrowBand(const TOptionContext& c) {
  return c.extension == ".3gp" || c.extension == ".amr";
}

std::string Trimmed(const std::string& text) {
  return std::string(names::Trimmed(text));
}

// The source's own width and height are kept: the last size entry of an
// estimated-rate profile.
bool KeepsSourceSize(const TOptionContext& c) {
  return IsEstimatedRateProfile(c.profile) && c.lists->size.SelectedIsLast();
}

// " -r RATE", or nothing where the source's pictures keep their own times.
std::string RateOption(const TOptionContext& c) {
  const Toriginalinfo* source = c.source;
  if (!source || source->variable_rate) return {};
  const std::string rate = CappedRate(source->frame_rate, c.max_fps);
  return rate.empty() ? std::string() : " -r " + rate;
}

}  // namespace

double MaxFrameRate(const std::string& option_line) {
  std::istringstream words(option_line);
  double cap = 0;
  for (std::string word, previous; words >> word; previous = word)
    if (previous == "-maxfps") std::from_chars(word.data(), word.data() + word.size(), cap);
  return cap > 0 ? cap : 0;
}

std::string SizeOption(const TOptionContext& c) {
  const TOptionList& size = c.lists->size;
  if (!size.enabled || IsDiscProfile(c.profile)) return {};
  if (KeepsSourceSize(c)) return " -s " + c.source->frame_size;
  const std::string text = size.SelectedText();
  return " -s " + text.substr(0, text.find('('));
}

std::string AspectOption(const TOptionContext& c, const std::string& size_option) {
  if (!c.lists->size.enabled || size_option.empty() || IsDiscProfile(c.profile)) return {};
  const std::string size = size_option.substr(4);
  const size_t x = size.find('x');
  const int width = StrToInt(Trimmed(size.substr(0, x)));
  const int height = x == std::string::npos ? 0 : StrToInt(Trimmed(size.substr(x + 1)));
  if (height == 0) throw TNumberError("the frame size '" + Trimmed(size) + "' has no height");
  double ratio_value = static_cast<double>(width) / height;
  // Kept pixels are shown as the source shows them: a 720x480 16:9 DVD
  // stays 16:9, not the 3:2 its stored size would say.
  if (KeepsSourceSize(c) && c.source && DisplayRatio(*c.source) > 0)
    ratio_value = DisplayRatio(*c.source);
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", ratio_value);
  std::string ratio = text;
  for (char& ch : ratio)
    if (ch == '.') ch = c.decimal_point;
  return " -aspect " + ratio;
}

std::string VideoOption(const TOptionContext& c) {
  if (IsDiscProfile(c.profile)) return {};
  if (IsCatalogueRateProfile(c.profile)) {
    const int vq = c.lists->video.selected;
    const TVideoRateSlots& rate_slots = *c.rate_slots;
    if (rate_slots[0] == "*" || vq < 0 || vq >= static_cast<int>(rate_slots.size())) return {};
    return RateOption(c) + " -b " + rate_slots[vq] + "000";
  }
  if (FormatsWithoutVideo(EstimateInput(c))) return {};
  // The video part of the estimate: the source's rate, or height x factor.
  return RateOption(c) + " -b " +
         std::to_string(static_cast<int64_t>(VideoEstimate(EstimateInput(c), *c.source)) * 1000);
}

std::string AudioBitrateOption(const TOptionContext& c) {
  if (IsDiscProfile(c.profile)) return {};
  const TOptionList& audio = c.lists->audio;
  std::string option;
  if (UsesSourceAudio(EstimateInput(c)))
    option =
        " -ab " + std::to_string(static_cast<int64_t>(StrToInt(c.source->audio_bitrate)) * 1000);
  else
    option = " -ab " + std::to_string(AudioTableRate(audio.selected) * 1000);
  if (NarrowBand(c))
    option = " -ab " + std::to_string(std::lround(NarrowBandRate(audio.selected) * 1000));
  return option;
}

std::string AudioRateOption(const TOptionContext& c, const std::string& audio_bitrate_option) {
  if (audio_bitrate_option.empty() || IsDiscProfile(c.profile)) return {};
  const long long rate = std::atoll(audio_bitrate_option.c_str() + 5);
  std::string option = rate > 192000 ? " -ar 48000 " : rate > 64000 ? " -ar 44100 " : " -ar 22050 ";
  if (NarrowBand(c)) option = " -ar 8000 ";
  return option;
}

std::string ChannelsOption(const TOptionContext& c) {
  if (NarrowBand(c)) return " -ac 1 ";
  return " -ac " + std::to_string(c.lists->channel.selected + 1);
}

std::string TargetOption(const TOptionContext& c) {
  const std::string standard = LowerAscii(c.lists->size.SelectedText());
  const char* disc = c.profile == 112 ? "-vcd " : c.profile == 113 ? "-svcd " : "-dvd ";
  return " -target " + standard + disc;
}

void KeepShape(intputrec& job) {
  if (!job.size_opt.empty()) job.size_opt += " -keepaspect";
}

void Deinterlace(intputrec& job, TDeinterlace mode) {
  if (mode != TDeinterlace::Automatic)
    job.channels_opt += std::string(" -deinterlace ") + DeinterlaceWord(mode);
}

void Crop(intputrec& job, const std::string& choice) {
  if (!choice.empty() && choice != "auto") job.channels_opt += " -crop " + choice;
}

void BuildJobOptions(const TOptionContext& c, intputrec& job) {
  job.size_opt = SizeOption(c);
  job.aspect_opt = AspectOption(c, job.size_opt);
  TOptionContext capped = c;
  capped.max_fps = MaxFrameRate(job.format_opt);
  job.video_opt = VideoOption(capped);
  job.audio_bitrate_opt = AudioBitrateOption(c);
  job.audio_rate_opt = AudioRateOption(c, job.audio_bitrate_opt);
  job.channels_opt = ChannelsOption(c);
  if (IsDiscProfile(c.profile)) job.format_opt = TargetOption(c);
}

}  // namespace fp
