// The batch front's command line: converting without a window, or listing
// the profiles. Anything else opens the window.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "profiles/deinterlace.h"

namespace fp {

enum class TBatchAction {
  Window,        // no batch word: the window opens, the paths are added at start
  Help,          // the usage text, on standard output
  ListProfiles,  // the numbered profiles and their choices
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
  std::optional<bool> keep_shape;  // none: as the settings window left it
  std::optional<TDeinterlace> deinterlace;  // likewise
  std::vector<std::string> paths;
  std::string error;
};

// args are the program's arguments without the program's name.
TBatchRequest ParseBatchArguments(const std::vector<std::string>& args, bool file_edition);

// The usage text for the edition started as exe_name.
std::string BatchUsage(const std::string& exe_name, bool file_edition);

// Exit statuses.
constexpr int kBatchAllConverted = 0;
constexpr int kBatchSomeFailed = 1;
constexpr int kBatchBadArguments = 2;

}  // namespace fp
