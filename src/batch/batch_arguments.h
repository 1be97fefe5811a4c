// The batch front's command line: converting without a window, or listing
// the profiles. Anything else opens the window.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "profiles/crop_setting.h"
#include "profiles/deinterlace.h"

namespace fp {

enum class TBatchAction {
  Window,        // no batch word: the window opens, the paths are added at start
  Help,          // the usage text, on standard output
  ListProfiles,  // the numbered profiles and their choices
  ListDvd,       // the DVD's titles, chapters and tracks, nothing converted
  Convert,
  Bad,  // error says why; the usage text follows on standard error
};

struct TBatchRequest {
  TBatchAction action = TBatchAction::Window;
  int profile = 0;
  // The choices as typed; empty keeps the profile's stored choice.
  std::string size;
  std::string quality;
  std::string audio;
  std::string channels;
  std::string output;  // empty: the output folder of the settings
  int title = 0;       // DVD edition: 0 is the main title
  bool all_titles = false;
  std::vector<int> chapters;  // DVD edition: the title's chapters, none for all of it
  int angle = 0;              // DVD edition: the angle of an angle block; 0 is the first
  // Tracks numbered as the window's lists show them, from 1; 0 for none.
  // Not given: the first audio track and no subtitle, as the window starts.
  std::optional<int> audio_track;
  std::optional<int> subtitle;
  std::optional<bool> keep_shape;  // none: as the settings window left it
  std::optional<TDeinterlace> deinterlace;  // likewise
  std::optional<std::string> crop;  // "auto", "none" or "T:B:L:R"; none: likewise
  std::vector<std::string> paths;
  // File edition: a file naming further items, one per line; "-" for standard input.
  std::string list_file;
  int jobs = 1;              // items converted at the same time
  bool json_report = false;  // one JSON line per item on standard output
  bool no_resume = false;    // interrupted jobs start afresh
  std::string error;
};

// "1,3-5" as 1, 3, 4, 5 (each once, in order); empty for a text that is
// not such a list.
std::vector<int> ParseNumberList(const std::string& text);

// "2" as 2, "0" or "none" (any letter case) as 0; none for anything else.
std::optional<int> ParseTrackNumber(const std::string& text);

// args are the program's arguments without the program's name.
TBatchRequest ParseBatchArguments(const std::vector<std::string>& args, bool file_edition);

// The items of a list file's text: one per line, as given, empty lines left
// out; lines may end in LF or CR LF, and a UTF-8 byte-order mark is skipped.
std::vector<std::string> ListFileItems(const std::string& text);

// The usage text for the edition started as exe_name.
std::string BatchUsage(const std::string& exe_name, bool file_edition);

// Exit statuses.
constexpr int kBatchAllConverted = 0;
constexpr int kBatchSomeFailed = 1;
constexpr int kBatchBadArguments = 2;

}  // namespace fp
