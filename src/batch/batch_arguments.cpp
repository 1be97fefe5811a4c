#include "batch/batch_arguments.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "profiles/profile_table.h"

namespace fp {

namespace {

constexpr std::array kBatchWords = {"--convert", "--list-profiles", "--help", "-h"};
constexpr std::array kValueOptions = {"--profile",  "--size",   "--quality", "--audio",
                                      "--channels", "--output", "--title"};

bool IsOneOf(const std::string& word, const auto& words) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

// A whole positive number, or 0.
int PositiveNumber(const std::string& text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 1) return 0;
  return value;
}

TBatchRequest Bad(std::string why) {
  TBatchRequest request;
  request.action = TBatchAction::Bad;
  request.error = std::move(why);
  return request;
}

// Sets one option's value; an error text when it does not fit.
std::string TakeValue(TBatchRequest& request, const std::string& option, const std::string& value,
                      bool file_edition) {
  if (value.empty()) return option + " needs a value";
  if (option == "--profile") {
    request.profile = PositiveNumber(value);
    if (!ProfileDisplayName(request.profile))
      return "--profile: " + value + " is not a profile number (--list-profiles lists them)";
  } else if (option == "--title") {
    if (file_edition) return "--title is for the DVD edition";
    request.title = PositiveNumber(value);
    if (request.title == 0) return "--title: " + value + " is not a title number";
  } else {
    std::string* fields[] = {&request.size, &request.quality, &request.audio, &request.channels,
                             &request.output};
    const char* names[] = {"--size", "--quality", "--audio", "--channels", "--output"};
    for (size_t i = 0; i < std::size(names); ++i)
      if (option == names[i]) *fields[i] = value;
  }
  return {};
}

bool IsDeinterlaceOption(const std::string& arg) {
  return arg == "--deinterlace" || arg.rfind("--deinterlace=", 0) == 0;
}

// --deinterlace auto|always|never (or --deinterlace=WORD) at args[i].
std::string TakeDeinterlace(TBatchRequest& request, const std::vector<std::string>& args,
                            size_t& i) {
  const size_t equals = args[i].find('=');
  std::string word;
  if (equals != std::string::npos)
    word = args[i].substr(equals + 1);
  else if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0)
    word = args[++i];
  if (word.empty()) return "--deinterlace needs auto, always or never";
  request.deinterlace = ParseDeinterlace(word);
  if (!request.deinterlace) return "--deinterlace: " + word + " is not auto, always or never";
  return {};
}

}  // namespace

TBatchRequest ParseBatchArguments(const std::vector<std::string>& args, bool file_edition) {
  const auto paths_from = std::find(args.begin(), args.end(), std::string("--"));
  const bool batch = std::any_of(args.begin(), paths_from,
                                 [](const std::string& arg) { return IsOneOf(arg, kBatchWords); });
  TBatchRequest request;
  if (!batch) {
    // An option of the batch without its word is a slip, not a file name.
    for (auto arg = args.begin(); arg != paths_from; ++arg)
      if (arg->rfind("--", 0) == 0 &&
          (IsOneOf(arg->substr(0, arg->find('=')), kValueOptions) || *arg == "--all-titles" ||
           *arg == "--keep-shape" || *arg == "--stretch"))
        return Bad(*arg + " is an option of --convert");
    for (auto arg = args.begin(); arg != paths_from; ++arg)
      if (IsDeinterlaceOption(*arg)) return Bad("--deinterlace is an option of --convert");
    request.paths = args;
    return request;
  }
  bool convert = false;
  bool list = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") {
      request.paths.insert(request.paths.end(), args.begin() + i + 1, args.end());
      break;
    }
    if (arg == "--help" || arg == "-h") {
      request.action = TBatchAction::Help;
      return request;
    }
    if (arg == "--convert") {
      convert = true;
    } else if (arg == "--list-profiles") {
      list = true;
    } else if (arg == "--keep-shape" || arg == "--stretch") {
      request.keep_shape = arg == "--keep-shape";
    } else if (IsDeinterlaceOption(arg)) {
      if (const std::string error = TakeDeinterlace(request, args, i); !error.empty())
        return Bad(error);
    } else if (arg == "--all-titles") {
      if (file_edition) return Bad("--all-titles is for the DVD edition");
      request.all_titles = true;
    } else if (arg.rfind("-", 0) == 0 && arg.size() > 1) {
      const size_t equals = arg.find('=');
      const std::string option = arg.substr(0, equals);
      if (!IsOneOf(option, kValueOptions)) return Bad("unknown option " + option);
      std::string value;
      if (equals != std::string::npos)
        value = arg.substr(equals + 1);
      else if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0)
        value = args[++i];
      if (const std::string error = TakeValue(request, option, value, file_edition); !error.empty())
        return Bad(error);
    } else {
      request.paths.push_back(arg);
    }
  }
  if (convert && list) return Bad("--convert and --list-profiles go alone");
  if (list) {
    if (!request.paths.empty() || request.profile != 0)
      return Bad("--list-profiles takes nothing more");
    request.action = TBatchAction::ListProfiles;
    return request;
  }
  if (request.profile == 0) return Bad("--convert needs --profile N");
  if (request.title != 0 && request.all_titles) return Bad("--title and --all-titles go alone");
  if (request.paths.empty())
    return Bad(file_edition ? "--convert needs the files to convert" : "--convert needs a DVD");
  request.action = TBatchAction::Convert;
  return request;
}

std::string BatchUsage(const std::string& exe_name, bool file_edition) {
  const std::string pad(exe_name.size(), ' ');
  std::string text = "Usage: " + exe_name + " --convert --profile N [--size S] [--quality Q]\n" +
                     "       " + pad + " [--audio A] [--channels C] [--output DIR]\n" + "       " +
                     pad + " [--keep-shape | --stretch] [--deinterlace D]\n" + "       " + pad +
                     " ";
  text += file_edition ? "FILE|FOLDER...\n" : "[--title K | --all-titles] DVD\n";
  text += "       " + exe_name + " --list-profiles\n";
  text += "       " + exe_name + (file_edition ? " [FILE|FOLDER...]\n" : " [DVD]\n");
  text += "\n";
  text += file_edition
              ? "Converts the files (a folder's videos) without a window, as the window would.\n"
              : "Converts the DVD's main title (or title K, or all titles) without a window,\n"
                "as the window would. DVD is a folder that holds one, or .ifo files.\n";
  text +=
      "  --profile N     the output profile (--list-profiles shows the numbers)\n"
      "  --size S        a frame size of the profile, by its number or text (\"320x240\")\n"
      "  --quality Q     the video quality (\"Normal\", \"High\", or its number)\n"
      "  --audio A       the audio quality, likewise\n"
      "  --channels C    \"Mono\" or \"Stereo\"\n"
      "  --output DIR    the output folder (default: the window's)\n"
      "  --keep-shape    fit the picture into the size with black bars\n"
      "  --stretch       stretch it to the size (default: as in the settings window)\n"
      "  --deinterlace D auto (make interlaced sources whole, restore telecined film),\n"
      "                  always or never (default: as in the settings window)\n";
  if (!file_edition)
    text +=
        "  --title K       title K instead of the main title\n"
        "  --all-titles    every title of the DVD\n";
  text +=
      "Choices not given are the profile's last ones in the window.\n"
      "Exit status: 0 every item converted, 1 some failed, 2 bad arguments.\n"
      "Without --convert or --list-profiles the window opens with the paths added.\n";
  return text;
}

}  // namespace fp
