// The settings file named after the executable: output folder, picker
// category and profile, picker pages, after-finish action.
#pragma once

#include <string>
#include <string_view>

#include "profiles/crop_setting.h"
#include "profiles/deinterlace.h"

namespace fp {

// "Tool.beta.exe" gives "Tool.ini"; "framepress" gives "framepress.ini".
std::string SettingsFileName(std::string_view exe_name);
// The per-profile choices: "pro " + the settings file name.
std::string ProfileSettingsFileName(std::string_view exe_name);

// What a first run without an edition keyword starts with: MP4 H.264.
constexpr int kFirstRunProfile = 143;
// The profile a first run starts with, from keywords in the executable's name.
int StartupProfile(std::string_view exe_name);

// The user's Videos folder with a trailing "/": where output goes at first.
std::string DefaultOutputFolder();

struct TSettings {
  bool video_page = true;  // the picker shows page 1 of the video category
  bool audio_page = true;
  bool formats_page = true;  // likewise for the category of today's formats
  std::string output_folder;
  int category = 1;
  int profile = 1;
  int finish_action = 0;
  bool keep_shape = true;  // fit pictures with black bars, not stretch them
  TDeinterlace deinterlace = TDeinterlace::Automatic;
  TCrop crop = TCrop::Automatic;  // black bars cropped where the size is free
  bool keep_location = false;  // carry a phone's place tags into the outputs
  int jobs_at_once = 1;        // rows the queue converts side by side
  // The main window's size when not maximised; 0 when none was kept.
  int window_width = 0;
  int window_height = 0;
  bool window_maximized = false;
};

// Everything but the after-finish action, which is read once the start-up
// profile has been applied. Missing or garbled values give the defaults; a
// category or profile outside the valid numbers gives category 1 and the
// start-up profile. Temporary files that a killed save left beside the two
// settings files go first.
TSettings ReadSettings(std::string_view exe_name, const std::string& default_output_folder);
int ReadFinishAction(std::string_view exe_name);
// Whether jobs keep the picture's shape (black bars), touching nothing.
bool ReadKeepShape(std::string_view exe_name);
// Whether outputs keep the place tags of their sources, touching nothing.
bool ReadKeepLocation(std::string_view exe_name);
// How many jobs the queue runs at once: 1 to the processor cores, a value
// outside them taken to the nearest end, 1 when missing or garbled.
int ReadJobsAtOnce(std::string_view exe_name);
// The output folder alone, touching nothing: a running window may be saving.
std::string ReadOutputFolder(std::string_view exe_name, const std::string& default_output_folder);

// The warning for a settings file at path that could not be saved.
std::string SaveFailedText(const std::string& path);

// Writes every key in one replacement of the file; false when that failed.
bool WriteSettings(std::string_view exe_name, const TSettings& settings);

}  // namespace fp
