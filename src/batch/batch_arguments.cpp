#include "batch/batch_arguments.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <string_view>

#include "platform/program_info.h"
#include "profiles/profile_table.h"

namespace fp {

namespace {

constexpr std::array kBatchWords = {"--convert", "--list-profiles", "--list", "--help", "-h"};
constexpr std::array kValueOptions = {
    "--profile", "--size",        "--quality",  "--audio", "--channels",  "--output", "--title",
    "--chapter", "--audio-track", "--subtitle", "--jobs",  "--list-file", "--report", "--angle"};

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
  } else if (option == "--chapter") {
    if (file_edition) return "--chapter is for the DVD edition";
    request.chapters = ParseNumberList(value);
    if (request.chapters.empty())
      return "--chapter: " + value + " is not a chapter number or a list of them (as 1,3-5)";
  } else if (option == "--angle") {
    if (file_edition) return "--angle is for the DVD edition";
    request.angle = PositiveNumber(value);
    if (request.angle == 0) return "--angle: " + value + " is not an angle number (from 1)";
  } else if (option == "--jobs") {
    // More encoders than cores only take memory: none finishes sooner.
    const int cores = ProcessorCores();
    request.jobs = PositiveNumber(value);
    if (request.jobs == 0) return "--jobs: " + value + " is not a number of jobs";
    if (request.jobs > cores)
      return "--jobs: " + value + " is more than this machine's " + std::to_string(cores) +
             " processor cores";
  } else if (option == "--list-file") {
    if (!file_edition) return "--list-file is for the file edition";
    request.list_file = value;
  } else if (option == "--report") {
    if (value != "json") return "--report: " + value + " is not a report kind (json)";
    request.json_report = true;
  } else if (option == "--audio-track" || option == "--subtitle") {
    // Parsed alike in both editions; what an edition offers is judged below.
    const std::optional<int> track = ParseTrackNumber(value);
    if (!track) return option + ": " + value + " is not a track number (0 or none for none)";
    (option == "--audio-track" ? request.audio_track : request.subtitle) = track;
  } else {
    std::string* fields[] = {&request.size, &request.quality, &request.audio, &request.channels,
                             &request.output};
    const char* names[] = {"--size", "--quality", "--audio", "--channels", "--output"};
    for (size_t i = 0; i < std::size(names); ++i)
      if (option == names[i]) *fields[i] = value;
  }
  return {};
}

// A file always plays a sound track: "none" is for discs.
std::string FileTrackError(const TBatchRequest& request, bool file_edition) {
  if (file_edition && request.audio_track == 0)
    return "--audio-track: a file's audio tracks count from 1";
  return {};
}

bool IsDeinterlaceOption(const std::string& arg) {
  return arg == "--deinterlace" || arg.rfind("--deinterlace=", 0) == 0;
}

// The word of "--option WORD" or "--option=WORD" at args[i]; empty when
// none is given (the next argument is another option).
std::string OptionWord(const std::vector<std::string>& args, size_t& i) {
  const size_t equals = args[i].find('=');
  if (equals != std::string::npos) return args[i].substr(equals + 1);
  if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) return args[++i];
  return {};
}

// --deinterlace auto|always|never (or --deinterlace=WORD) at args[i].
std::string TakeDeinterlace(TBatchRequest& request, const std::vector<std::string>& args,
                            size_t& i) {
  const std::string word = OptionWord(args, i);
  if (word.empty()) return "--deinterlace needs auto, always or never";
  request.deinterlace = ParseDeinterlace(word);
  if (!request.deinterlace) return "--deinterlace: " + word + " is not auto, always or never";
  return {};
}

bool IsCropOption(const std::string& arg) {
  return arg == "--crop" || arg.rfind("--crop=", 0) == 0;
}

// --crop auto|none|T:B:L:R (or --crop=WORD) at args[i].
std::string TakeCrop(TBatchRequest& request, const std::vector<std::string>& args, size_t& i) {
  const std::string word = OptionWord(args, i);
  if (word.empty()) return "--crop needs auto, none or T:B:L:R";
  request.crop = ParseCropChoice(word);
  if (!request.crop)
    return "--crop: " + word + " is not auto, none or T:B:L:R (even numbers of pixels)";
  return {};
}

}  // namespace

std::vector<int> ParseNumberList(const std::string& text) {
  std::vector<int> numbers;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t comma = std::min(text.find(',', start), text.size());
    const std::string piece = text.substr(start, comma - start);
    const size_t dash = piece.find('-');
    const int first = PositiveNumber(piece.substr(0, dash));
    const int last = dash == std::string::npos ? first : PositiveNumber(piece.substr(dash + 1));
    // A range runs upwards and stays within what a disc can hold.
    if (first == 0 || last < first || last > 999) return {};
    for (int n = first; n <= last; ++n) numbers.push_back(n);
    start = comma + 1;
  }
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  return numbers;
}

std::optional<int> ParseTrackNumber(const std::string& text) {
  if (text == "0") return 0;
  std::string lowered = text;
  for (char& ch : lowered) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  if (lowered == "none") return 0;
  if (const int n = PositiveNumber(text); n > 0 && n <= 99) return n;
  return std::nullopt;
}

TBatchRequest ParseBatchArguments(const std::vector<std::string>& args, bool file_edition) {
  const auto paths_from = std::find(args.begin(), args.end(), std::string("--"));
  const bool batch = std::any_of(args.begin(), paths_from,
                                 [](const std::string& arg) { return IsOneOf(arg, kBatchWords); });
  TBatchRequest request;
  if (!batch) {
    for (auto arg = args.begin(); arg != paths_from; ++arg) {
      if (arg->size() < 2 || (*arg)[0] != '-') {
        request.paths.push_back(*arg);
        continue;
      }
      // An option of the batch without its word is a slip; any other word
      // that looks like an option is a typing error, not a file name (a file
      // called so opens after "--").
      if (IsOneOf(arg->substr(0, arg->find('=')), kValueOptions) || *arg == "--all-titles" ||
          *arg == "--keep-shape" || *arg == "--stretch" || *arg == "--no-resume" ||
          IsDeinterlaceOption(*arg) || IsCropOption(*arg))
        return Bad(arg->substr(0, arg->find('=')) + " is an option of --convert");
      return Bad("unknown option " + arg->substr(0, arg->find('=')));
    }
    if (paths_from != args.end())
      request.paths.insert(request.paths.end(), paths_from + 1, args.end());
    return request;
  }
  bool convert = false;
  bool list = false;
  bool list_dvd = false;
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
    } else if (arg == "--list") {
      if (file_edition) return Bad("--list is for the DVD edition");
      list_dvd = true;
    } else if (arg == "--keep-shape" || arg == "--stretch") {
      request.keep_shape = arg == "--keep-shape";
    } else if (arg == "--no-resume") {
      request.no_resume = true;
    } else if (IsDeinterlaceOption(arg)) {
      if (const std::string error = TakeDeinterlace(request, args, i); !error.empty())
        return Bad(error);
    } else if (IsCropOption(arg)) {
      if (const std::string error = TakeCrop(request, args, i); !error.empty()) return Bad(error);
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
  if (convert + list + list_dvd > 1) return Bad("--convert, --list and --list-profiles go alone");
  if (list) {
    if (!request.paths.empty() || request.profile != 0)
      return Bad("--list-profiles takes nothing more");
    request.action = TBatchAction::ListProfiles;
    return request;
  }
  if (const std::string error = FileTrackError(request, file_edition); !error.empty())
    return Bad(error);
  if (list_dvd) {
    if (request.paths.empty()) return Bad("--list needs a DVD");
    request.action = TBatchAction::ListDvd;
    return request;
  }
  if (request.profile == 0) return Bad("--convert needs --profile N");
  if (request.title != 0 && request.all_titles) return Bad("--title and --all-titles go alone");
  if (!request.chapters.empty() && request.all_titles)
    return Bad("--chapter is of one title: the main title or --title K, not --all-titles");
  if (request.paths.empty() && request.list_file.empty())
    return Bad(file_edition ? "--convert needs the files to convert" : "--convert needs a DVD");
  request.action = TBatchAction::Convert;
  return request;
}

std::vector<std::string> ListFileItems(const std::string& text) {
  std::vector<std::string> items;
  // A list saved by a Windows editor starts with a byte-order mark and ends
  // its lines with CR LF; neither is part of a name.
  constexpr std::string_view kBom = "\xef\xbb\xbf";
  size_t start = std::string_view(text).starts_with(kBom) ? kBom.size() : 0;
  while (start < text.size()) {
    const size_t end = std::min(text.find('\n', start), text.size());
    size_t stop = end;
    if (stop > start && text[stop - 1] == '\r') --stop;
    if (stop > start) items.push_back(text.substr(start, stop - start));
    start = end + 1;
  }
  return items;
}

std::string BatchUsage(const std::string& exe_name, bool file_edition) {
  const std::string pad(exe_name.size(), ' ');
  std::string text = "Usage: " + exe_name + " --convert --profile N [--size S] [--quality Q]\n" +
                     "       " + pad + " [--audio A] [--channels C] [--output DIR]\n" + "       " +
                     pad + " [--keep-shape | --stretch] [--deinterlace D]\n" + "       " + pad +
                     " [--crop C] [--no-resume]\n" + "       " + pad +
                     " [--jobs N] [--report json]\n" + "       " + pad + " ";
  text += file_edition ? "[--list-file F] FILE|FOLDER...\n"
                       : "[--title K [--chapter C] | --all-titles]\n       " + pad +
                             " [--audio-track N] [--subtitle N] [--angle N] DVD\n";
  if (!file_edition) text += "       " + exe_name + " --list [--title K] DVD\n";
  text += "       " + exe_name + " --list-profiles\n";
  text += "       " + exe_name + (file_edition ? " [FILE|FOLDER...]\n" : " [DVD]\n");
  text += "\n";
  text += file_edition
              ? "Converts the files (a folder's videos) without a window, as the window would.\n"
              : "Converts the DVD's main title (or title K, or all titles, or chapters of\n"
                "one) without a window, as the window would. DVD is a folder that holds\n"
                "one, a disc image (.iso), or .ifo files.\n";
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
      "                  always or never (default: as in the settings window)\n"
      "  --crop C        black bars: auto (found and cropped where the size is free),\n"
      "                  none, or T:B:L:R pixels (default: as in the settings window)\n"
      "  --no-resume     convert afresh; by default a long job that was killed goes\n"
      "                  on from the whole segments it left, and an item the same\n"
      "                  job already converted is reported done\n"
      "  --jobs N        convert N items at the same time (default 1)\n"
      "  --report json   one JSON line per item on standard output (source, output,\n"
      "                  status, reason, seconds); the other lines go to standard error\n";
  if (file_edition)
    text += "  --list-file F   also the items named in F, one per line (- for standard input)\n";
  if (!file_edition)
    text +=
        "  --title K       title K instead of the main title\n"
        "  --all-titles    every title of the DVD\n"
        "  --chapter C     only chapter C of the title, or chapters like 1,3-5\n"
        "  --audio-track N the title's audio track N (0 or none: no audio)\n"
        "  --subtitle N    show subtitle N, kept as a stream in MKV, burnt in elsewhere\n"
        "                  (0 or none, the default: none)\n"
        "  --angle N       angle N of a title's angle blocks (default 1)\n"
        "  --list          list the titles, their chapters and tracks; convert nothing\n";
  text +=
      "Choices not given are the profile's last ones in the window.\n"
      "Exit status: 0 every item converted, 1 some failed, 2 bad arguments.\n"
      "Without --convert or --list-profiles the window opens with the paths added.\n"
      "Paths after \"--\" are paths even when they start with \"-\" (-- -name.mp4).\n";
  return text;
}

}  // namespace fp
