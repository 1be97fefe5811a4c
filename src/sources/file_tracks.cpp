#include "sources/file_tracks.h"

#include <algorithm>
#include <filesystem>
#include <string_view>

#include "platform/text.h"

namespace fp {

namespace {

struct TWord {
  std::string_view code;
  std::string_view name;
};

// ISO 639-2 codes (both forms where they differ) and the two-letter ones
// some files carry.
constexpr TWord kLanguages[] = {
    {"eng", "English"},    {"en", "English"},     {"fre", "French"},     {"fra", "French"},
    {"fr", "French"},      {"ger", "German"},     {"deu", "German"},     {"de", "German"},
    {"spa", "Spanish"},    {"es", "Spanish"},     {"ita", "Italian"},    {"it", "Italian"},
    {"por", "Portuguese"}, {"pt", "Portuguese"},  {"dut", "Dutch"},      {"nld", "Dutch"},
    {"nl", "Dutch"},       {"rus", "Russian"},    {"ru", "Russian"},     {"jpn", "Japanese"},
    {"ja", "Japanese"},    {"chi", "Chinese"},    {"zho", "Chinese"},    {"zh", "Chinese"},
    {"kor", "Korean"},     {"ko", "Korean"},      {"ara", "Arabic"},     {"hin", "Hindi"},
    {"swe", "Swedish"},    {"sv", "Swedish"},     {"nor", "Norwegian"},  {"dan", "Danish"},
    {"fin", "Finnish"},    {"pol", "Polish"},     {"pl", "Polish"},      {"cze", "Czech"},
    {"ces", "Czech"},      {"hun", "Hungarian"},  {"gre", "Greek"},      {"ell", "Greek"},
    {"tur", "Turkish"},    {"heb", "Hebrew"},     {"tha", "Thai"},       {"vie", "Vietnamese"},
    {"ukr", "Ukrainian"},  {"rum", "Romanian"},   {"ron", "Romanian"},   {"cat", "Catalan"},
    {"ind", "Indonesian"}, {"may", "Malay"},      {"msa", "Malay"},      {"ice", "Icelandic"},
    {"isl", "Icelandic"},  {"hrv", "Croatian"},   {"srp", "Serbian"},    {"slo", "Slovak"},
    {"slk", "Slovak"},     {"slv", "Slovenian"},  {"bul", "Bulgarian"},  {"est", "Estonian"},
    {"lav", "Latvian"},    {"lit", "Lithuanian"}, {"per", "Persian"},    {"fas", "Persian"},
};

constexpr TWord kCodecs[] = {
    {"aac", "AAC"},
    {"mp3", "MP3"},
    {"mp2", "MP2"},
    {"ac3", "AC3"},
    {"eac3", "E-AC3"},
    {"dts", "DTS"},
    {"truehd", "TrueHD"},
    {"opus", "Opus"},
    {"vorbis", "Vorbis"},
    {"flac", "FLAC"},
    {"alac", "ALAC"},
    {"subrip", "SubRip"},
    {"srt", "SubRip"},
    {"ass", "ASS"},
    {"ssa", "SSA"},
    {"mov_text", "text"},
    {"webvtt", "WebVTT"},
    {"dvd_subtitle", "DVD picture"},
    {"hdmv_pgs_subtitle", "Blu-ray picture"},
    {"dvb_subtitle", "DVB picture"},
};

std::string_view Lookup(const auto& table, std::string_view code) {
  for (const TWord& word : table)
    if (word.code == code) return word.name;
  return {};
}

std::string LanguageName(const std::string& code) {
  const std::string_view name = Lookup(kLanguages, LowerAscii(code));
  return name.empty() ? code : std::string(name);
}

std::string CodecName(const std::string& codec) {
  if (codec.rfind("pcm_", 0) == 0) return "PCM";
  const std::string_view name = Lookup(kCodecs, codec);
  return name.empty() ? codec : std::string(name);
}

std::string ChannelsName(int channels) {
  if (channels == 1) return "mono";
  if (channels == 2) return "stereo";
  return channels > 2 ? std::to_string(channels) + "ch" : "";
}

std::string Joined(std::initializer_list<std::string> words) {
  std::string text;
  for (const std::string& word : words)
    if (!word.empty()) text += (text.empty() ? "" : " ") + word;
  return text;
}

bool IsSubtitleFile(const std::filesystem::path& path) {
  const std::string ext = LowerAscii(path.extension().string());
  return ext == ".srt" || ext == ".ass" || ext == ".ssa";
}

}  // namespace

std::string TrackName(const TFileTrack& track, int number) {
  if (!track.path.empty()) return std::filesystem::path(track.path).filename().string();
  const std::string language = LanguageName(track.language);
  if (!track.title.empty())
    return language.empty() ? track.title : track.title + " (" + language + ")";
  const std::string name = Joined({language, CodecName(track.codec), ChannelsName(track.channels)});
  return language.empty() ? "Track " + std::to_string(number) + " " + name : name;
}

TTrackLists FileTrackLists(const Toriginalinfo& info) {
  TTrackLists lists;
  for (size_t i = 0; i < info.audio_tracks.size(); ++i)
    lists.audio.push_back(TrackName(info.audio_tracks[i], static_cast<int>(i) + 1));
  lists.subtitles.push_back("No Subtitle");
  for (size_t i = 0; i < info.subtitles.size(); ++i)
    lists.subtitles.push_back(TrackName(info.subtitles[i], static_cast<int>(i) + 1));
  lists.audio_selected = lists.audio.empty() ? -1 : info.audio_choice;
  lists.subtitle_selected = info.subtitle_choice;
  return lists;
}

std::vector<std::string> SubtitleFilesBeside(const std::string& video_path) {
  namespace fs = std::filesystem;
  const fs::path video(video_path);
  std::vector<std::string> files;
  std::error_code error;
  const fs::path folder = video.has_parent_path() ? video.parent_path() : fs::path(".");
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    const fs::path& path = entry.path();
    if (path.stem() == video.stem() && path != video && IsSubtitleFile(path) &&
        entry.is_regular_file(error))
      files.push_back(path.string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

void AddSubtitleFiles(Toriginalinfo& info) {
  for (const std::string& file : SubtitleFilesBeside(info.path)) {
    TFileTrack track;
    track.path = file;
    track.codec = LowerAscii(std::filesystem::path(file).extension().string()) == ".srt" ? "subrip"
                                                                                        : "ass";
    info.subtitles.push_back(track);
  }
}

}  // namespace fp
