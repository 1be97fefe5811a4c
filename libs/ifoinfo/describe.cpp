#include "describe.h"

#include <cstdio>
#include <string_view>

namespace ifoinfo {
namespace {

struct TLanguage {
  char code[3];
  std::string_view name;
};

constexpr TLanguage kLanguages[] = {
    {"ar", "Arabic"},     {"bg", "Bulgarian"},  {"ca", "Catalan"},   {"cs", "Czech"},
    {"da", "Danish"},     {"de", "German"},     {"el", "Greek"},     {"en", "English"},
    {"es", "Spanish"},    {"et", "Estonian"},   {"fi", "Finnish"},   {"fr", "French"},
    {"he", "Hebrew"},     {"hi", "Hindi"},      {"hr", "Croatian"},  {"hu", "Hungarian"},
    {"is", "Icelandic"},  {"it", "Italian"},    {"ja", "Japanese"},  {"ko", "Korean"},
    {"lt", "Lithuanian"}, {"lv", "Latvian"},    {"nl", "Dutch"},     {"no", "Norwegian"},
    {"pl", "Polish"},     {"pt", "Portuguese"}, {"ro", "Romanian"},  {"ru", "Russian"},
    {"sk", "Slovak"},     {"sl", "Slovenian"},  {"sr", "Serbian"},   {"sv", "Swedish"},
    {"th", "Thai"},       {"tr", "Turkish"},    {"uk", "Ukrainian"}, {"zh", "Chinese"},
};

int FromBcd(uint8_t value) {
  return (value >> 4) * 10 + (value & 0x0f);
}

std::string WithId(std::string text, int id) {
  if (id < 0) return text;
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, " (0x%02X)", id & 0xff);
  return text + suffix;
}

}  // namespace

void PictureSize(const video_attr_t& video, int& width, int& height) {
  // The resolution code is bits 5-3 of the attributes' second byte, which
  // libdvdread spreads over fields of its own (its picture_size is bits
  // 3-2): put together again, or a 352-wide title set reads as 720.
  const int code = video.unknown1 << 2 | video.bit_rate << 1 | video.picture_size >> 1;
  static constexpr int kWidths[] = {720, 704, 352, 352};
  width = code < 4 ? kWidths[code] : 720;  // 4..7 are reserved
  height = video.video_format == 0 ? 480 : 576;
  if (code == 3) height /= 2;
}

std::string DescribeVideo(const video_attr_t& video) {
  static constexpr std::string_view kCodings[] = {"MPEG-1", "MPEG-2", "MPEG-?", "MPEG-?"};
  static constexpr std::string_view kAspects[] = {"4:3", "?:?", "?:?", "16:9"};
  bool ntsc = video.video_format == 0;
  int width = 0, height = 0;
  PictureSize(video, width, height);
  std::string_view system = ntsc ? "NTSC" : video.video_format == 1 ? "PAL" : "?";
  std::string text(kCodings[video.mpeg_version & 3]);
  text += " " + std::to_string(width) + "x" + std::to_string(height);
  text += " ";
  text += system;
  text += " ";
  text += kAspects[video.display_aspect_ratio & 3];
  return text;
}

int AudioStreamId(const audio_attr_t& audio, uint16_t control) {
  if (!(control & 0x8000)) return -1;
  int number = (control >> 8) & 7;
  switch (audio.audio_format) {
    case 0:
      return 0x80 + number;  // AC3
    case 2:
    case 3:
      return 0xC0 + number;  // MPEG
    case 4:
      return 0xA0 + number;  // LPCM
    case 6:
      return 0x88 + number;  // DTS
    default:
      return -1;  // SDDS and the reserved codes have no stream ffmpeg can read
  }
}

int SubPictureStreamId(uint32_t control) {
  if (!(control & 0x80000000u)) return -1;
  return 0x20 + static_cast<int>((control >> 24) & 0x1f);
}

std::string DescribeAudio(const audio_attr_t& audio, int id) {
  static constexpr std::string_view kCodings[] = {"AC3",  "Unknown", "MPEG-1", "MPEG-2",
                                                  "LPCM", "SDDS",    "DTS",    "Unknown"};
  static constexpr std::string_view kRates[] = {"48kHz", "96kHz", "?kHz", "?kHz"};
  std::string text = audio.lang_type == 1 ? LanguageName(audio.lang_code) : std::string("Unknown");
  text += " ";
  text += kCodings[audio.audio_format & 7];
  text += " " + std::to_string(audio.channels + 1) + "ch ";
  text += kRates[audio.sample_frequency & 3];
  return WithId(text, id);
}

std::string DescribeSubPicture(const subp_attr_t& subpicture, int id) {
  std::string text =
      subpicture.type == 1 ? LanguageName(subpicture.lang_code) : std::string("Unknown");
  return WithId(text, id);
}

std::string LanguageName(uint16_t code) {
  char letters[3] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xff), 0};
  for (const TLanguage& l : kLanguages)
    if (l.code[0] == letters[0] && l.code[1] == letters[1]) return std::string(l.name);
  auto lower = [](char c) { return c >= 'a' && c <= 'z'; };
  if (lower(letters[0]) && lower(letters[1])) return letters;
  return "Unknown";
}

TTime FromBcd(const dvd_time_t& time) {
  TTime t;
  t.hours = static_cast<uint8_t>(FromBcd(time.hour));
  t.minutes = static_cast<uint8_t>(FromBcd(time.minute));
  t.seconds = static_cast<uint8_t>(FromBcd(time.second));
  t.frames = static_cast<uint8_t>(FromBcd(time.frame_u & 0x3f));
  t.rate = static_cast<uint8_t>(time.frame_u >> 6);
  return t;
}

}  // namespace ifoinfo
