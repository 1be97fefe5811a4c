#include "profiles/settings_file.h"

#include <QStandardPaths>
#include <algorithm>
#include <climits>
#include <optional>

#include "platform/ini_file.h"
#include "platform/numbers.h"
#include "platform/program_info.h"
#include "platform/text.h"
#include "profiles/picker_shape.h"
#include "profiles/profile_table.h"

namespace fp {

namespace {

std::optional<int> ReadInt(std::string_view section, std::string_view key,
                           const std::string& file) {
  const std::optional<long long> value =
      ParseInteger(GetPrivateProfileString(section, key, "", file));
  if (!value || *value < INT_MIN || *value > INT_MAX) return std::nullopt;
  return static_cast<int>(*value);
}

bool ReadBool(std::string_view section, std::string_view key, const std::string& file,
              bool default_value) {
  const std::optional<int> value = ReadInt(section, key, file);
  return value ? *value != 0 : default_value;
}

}  // namespace

std::string SettingsFileName(std::string_view exe_name) {
  std::string name = DropExeSuffix(exe_name);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  return name + ".ini";
}

std::string ProfileSettingsFileName(std::string_view exe_name) {
  return "pro " + SettingsFileName(exe_name);
}

int StartupProfile(std::string_view exe_name) {
  static constexpr std::pair<const char*, int> kKeywords[] = {
      {"avi", 102},   {"mp3", 17},  {"audio", 17}, {"3gp", 69},  {"psp", 53},
      {"mpeg", 110},  {"mp4", 118}, {"mkv", 125},  {"ipod", 27}, {"iphone", 36},
      {"gphone", 41}, {"wmv", 7},   {"rm", 6},     {"flv", 11},
  };
  const std::string lower = LowerAscii(exe_name);
  for (const auto& [keyword, profile] : kKeywords)
    if (lower.find(keyword) != std::string::npos) return profile;
  // A first run starts in MP4 H.264, which every player takes; a stored
  // profile number still wins, whatever it is.
  return kFirstRunProfile;
}

std::string DefaultOutputFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::MoviesLocation).toStdString() + "/";
}

bool ReadKeepShape(std::string_view exe_name) {
  // On unless the file says otherwise: stretching distorts every source of
  // another shape than the chosen size, most DVDs among them.
  return ReadBool("output", "keepshape", SettingsFileName(exe_name), true);
}

bool ReadKeepLocation(std::string_view exe_name) {
  return ReadBool("output", "keeplocation", SettingsFileName(exe_name), false);
}

int ReadJobsAtOnce(std::string_view exe_name) {
  const int jobs = ReadInt("convert", "jobs", SettingsFileName(exe_name)).value_or(1);
  return std::clamp(jobs, 1, ProcessorCores());
}

std::string ReadOutputFolder(std::string_view exe_name, const std::string& default_output_folder) {
  return GetPrivateProfileString("output", "path", default_output_folder,
                                 SettingsFileName(exe_name));
}

TSettings ReadSettings(std::string_view exe_name, const std::string& default_output_folder) {
  const std::string file = SettingsFileName(exe_name);
  RemoveLeftoverTemporaries(file);
  RemoveLeftoverTemporaries(ProfileSettingsFileName(exe_name));
  TSettings settings;
  settings.video_page = ReadBool("plane", "video", file, true);
  settings.audio_page = ReadBool("plane", "audio", file, true);
  settings.formats_page = ReadBool("plane", "formats", file, true);
  settings.keep_shape = ReadKeepShape(exe_name);
  settings.deinterlace = ReadDeinterlace(exe_name);
  settings.crop = ReadCrop(exe_name);
  settings.keep_location = ReadKeepLocation(exe_name);
  settings.jobs_at_once = ReadJobsAtOnce(exe_name);
  settings.output_folder = ReadOutputFolder(exe_name, default_output_folder);
  // A size that is not a pair of positive numbers is none.
  const int width = ReadInt("window", "width", file).value_or(0);
  const int height = ReadInt("window", "height", file).value_or(0);
  if (width > 0 && height > 0) {
    settings.window_width = width;
    settings.window_height = height;
  }
  settings.window_maximized = ReadBool("window", "maximized", file, false);
  const int startup = StartupProfile(exe_name);
  // A first run in MP4 H.264 shows its category's icon.
  const int startup_category = startup == kFirstRunProfile ? picker::kFormatsCategory : 1;
  settings.category = ReadInt("profiles", "selcetindex", file).value_or(startup_category);
  if (settings.category < 1 || settings.category > picker::kCategoryCount) settings.category = 1;
  settings.profile = ReadInt("profiles", "selcetsubindex", file).value_or(startup);
  if (settings.profile < 1 || settings.profile > kLastProfile) settings.profile = startup;
  return settings;
}

int ReadFinishAction(std::string_view exe_name) {
  return ReadInt("profiles", "FinishSelcet", SettingsFileName(exe_name)).value_or(0);
}

std::string SaveFailedText(const std::string& path) {
  return "The settings could not be saved to " + path +
         ". Check that its folder can be written and has room; until then your choices are "
         "kept only while the program runs.";
}

bool WriteSettings(std::string_view exe_name, const TSettings& settings) {
  return WritePrivateProfileStrings(
      {{"output", "path", settings.output_folder},
       {"profiles", "selcetsubindex", std::to_string(settings.profile)},
       {"profiles", "selcetindex", std::to_string(settings.category)},
       {"profiles", "FinishSelcet", std::to_string(settings.finish_action)},
       {"plane", "video", settings.video_page ? "1" : "0"},
       {"plane", "audio", settings.audio_page ? "1" : "0"},
       {"plane", "formats", settings.formats_page ? "1" : "0"},
       {"output", "keepshape", settings.keep_shape ? "1" : "0"},
       {"output", "deinterlace", DeinterlaceValue(settings.deinterlace)},
       {"output", "crop", CropValue(settings.crop)},
       {"output", "keeplocation", settings.keep_location ? "1" : "0"},
       {"convert", "jobs", std::to_string(settings.jobs_at_once)},
       {"window", "width", std::to_string(settings.window_width)},
       {"window", "height", std::to_string(settings.window_height)},
       {"window", "maximized", settings.window_maximized ? "1" : "0"}},
      SettingsFileName(exe_name));
}

}  // namespace fp
