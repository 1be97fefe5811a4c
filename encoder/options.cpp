#include "options.h"

#include <algorithm>
#include <string_view>

namespace encoder {
namespace {

struct TRename {
  std::string_view old_name;
  std::string_view new_name;
};

// Option spellings that today's ffmpeg no longer takes, or takes for another
// stream. An empty new name drops the option.
constexpr TRename kOptionNames[] = {
    {"-b", "-b:v"},      {"-ab", "-b:a"},     {"-vcodec", "-c:v"}, {"-acodec", "-c:a"},
    {"-scodec", "-c:s"}, {"-qscale", "-q:v"}, {"-aq", "-q:a"},     {"-vtag", "-tag:v"},
    {"-atag", "-tag:a"}, {"-sameq", ""},
};

// Encoder names of an old ffmpeg (or its codec names) where today's needs the
// library encoder: Debian's native vorbis and vp8 are missing or experimental.
constexpr TRename kCodecNames[] = {
    {"xvid", "libxvid"},     {"mp3", "libmp3lame"}, {"h264", "libx264"},     {"x264", "libx264"},
    {"vorbis", "libvorbis"}, {"vp8", "libvpx"},     {"theora", "libtheora"}, {"libfaac", "aac"},
    {"libvo_aacenc", "aac"}, {"faac", "aac"},
};

// Options that stand alone; every other option takes the next argument.
constexpr std::string_view kFlags[] = {"-an", "-vn", "-sn", "-dn", "-shortest", "-sameq"};

constexpr std::string_view kAudioOptions[] = {"-b:a", "-ar",    "-ac", "-c:a",     "-q:a",
                                              "-af",  "-tag:a", "-an", "-filter:a"};

constexpr std::string_view kAmrNbCodecs[] = {"amr_nb", "amrnb", "libopencore_amrnb",
                                             "libopencore-amrnb"};

std::string_view Renamed(std::string_view name, const auto& table) {
  for (const TRename& r : table)
    if (r.old_name == name) return r.new_name;
  return name;
}

bool Contains(const auto& table, std::string_view name) {
  return std::find(std::begin(table), std::end(table), name) != std::end(table);
}

bool IsCodecOption(std::string_view name) {
  return name == "-c:v" || name == "-c:a" || name == "-c:s" || name == "-c" || name == "-codec";
}

// An output must be a file name; a bare option word there means the command
// line lost its output. A file name that starts with "-" still has a "." or "/".
bool LooksLikeFileName(const std::string& arg) {
  return !arg.empty() && (arg[0] != '-' || arg.find_first_of("./") != std::string::npos);
}

}  // namespace

std::string ParseCommandLine(const std::vector<std::string>& raw, TEncodeJob& job) {
  // The program splits its option fields at spaces, which leaves empty pieces.
  std::vector<std::string> args;
  for (const std::string& a : raw)
    if (!a.empty()) args.push_back(a);
  if (args.size() < 2) return "usage: register.dat -i INPUT | -y -i INPUT [options] OUTPUT";

  job.output = args.back();
  args.pop_back();
  if (!LooksLikeFileName(job.output)) return "no output file is given after the options";

  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "-y") continue;  // the temporary name is always ours to overwrite
    if (arg.size() < 2 || arg[0] != '-') return "unexpected argument \"" + arg + "\"";
    if (arg == "-i") {
      if (i + 1 >= args.size()) return "-i needs an input file";
      if (!job.input.empty()) return "only one input is accepted";
      job.input = args[++i];
      continue;
    }
    TOption option{std::string(Renamed(arg, kOptionNames)), "", false};
    if (!Contains(kFlags, arg)) {
      if (i + 1 >= args.size()) return "option " + arg + " needs a value";
      option.value = args[++i];
      option.has_value = true;
    }
    if (option.name.empty()) continue;
    if (IsCodecOption(option.name)) option.value = std::string(Renamed(option.value, kCodecNames));

    if (option.name == "-c:a" || option.name == "-acodec") job.audio_codec = option.value;
    if (option.name == "-b:a") job.audio_bitrate = option.value;
    if (option.name == "-t") job.duration_limit = option.value;
    if (option.name == "-f") job.format = option.value;
    if (option.name == "-an") job.no_audio = true;
    job.options.push_back(std::move(option));
  }
  if (job.input.empty()) return "no input is given (-i INPUT)";
  return {};
}

std::vector<std::string> Flatten(const std::vector<TOption>& options) {
  std::vector<std::string> args;
  for (const TOption& o : options) {
    args.push_back(o.name);
    if (o.has_value) args.push_back(o.value);
  }
  return args;
}

bool IsAudioOption(const TOption& option) {
  return Contains(kAudioOptions, option.name);
}

bool IsAmrNbCodec(const std::string& codec) {
  return Contains(kAmrNbCodecs, codec);
}

}  // namespace encoder
