#include "options.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include "completeness.h"
#include "disc_metadata.h"
#include "names/segment_share.h"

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

// Options whose value is a number (or a ratio or a time), where a
// program under a comma locale writes a decimal comma.
constexpr std::string_view kNumberOptions[] = {"-aspect", "-r",  "-b:v", "-b:a", "-ar",     "-ac",
                                               "-t",      "-ss", "-q:v", "-q:a", "-qscale", "-fs",
                                               "-to",     "-b",  "-ab",  "-aq"};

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

std::string LastValue(const std::vector<TOption>& options, std::string_view name) {
  std::string value;
  for (const TOption& o : options)
    if (o.name == name) value = o.value;
  return value;
}

// MPEG audio layer II takes only the rates of its tables; the program may
// ask for a source's own rate (127 kbit/s, say), which it would refuse.
long FitMp2(long rate, long sample_rate) {
  static constexpr long kFull[] = {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384};
  static constexpr long kHalf[] = {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
  const bool half = sample_rate > 0 && sample_rate <= 24000;
  const long* table = half ? kHalf : kFull;
  long fitted = table[0];
  for (int i = 0; i < 14; ++i)
    if (table[i] * 1000 <= rate) fitted = table[i];
  return fitted * 1000;
}

// A decimal comma becomes a point: "1,3333" and "12,5k" as ffmpeg reads
// "1.3333" and "12.5k". Values that hold anything but digits, one comma and
// ffmpeg's separators and suffixes are left alone.
std::string WithDecimalPoint(const std::string& value) {
  if (value.find(',') != value.rfind(',')) return value;
  if (value.find_first_not_of("0123456789,.:+-kKMG") != std::string::npos) return value;
  std::string fixed = value;
  std::replace(fixed.begin(), fixed.end(), ',', '.');
  return fixed;
}

std::string ExtensionOf(const std::string& output) {
  const size_t dot = output.rfind('.');
  return dot == std::string::npos ? "" : Lowered(output.substr(dot));
}

long ChannelsOf(const TEncodeJob& job) {
  long channels = 2;
  try {
    channels = std::stol(LastValue(job.options, "-ac"));
  } catch (...) {
  }
  return std::max(1L, channels);
}

bool IsOpus(const TEncodeJob& job) {
  return job.audio_codec == "libopus" ||
         (job.audio_codec.empty() && ExtensionOf(job.output) == ".opus");
}

// Opus codes at 48 kHz whatever the source's rate; libopus refuses the
// 44.1 and 22.05 kHz the quality lists go with.
void FitOpusRate(TEncodeJob& job) {
  if (!IsOpus(job) || job.no_audio) return;
  for (TOption& o : job.options)
    if (o.name == "-ar") o.value = "48000";
}

// Adds key=value to the x265 parameters, unless the command line set the key.
void AddX265Param(TEncodeJob& job, const std::string& key, const std::string& value) {
  for (TOption& o : job.options) {
    if (o.name != "-x265-params") continue;
    const std::string& params = o.value;
    size_t at = 0;
    while (at <= params.size()) {
      const size_t end = std::min(params.find(':', at), params.size());
      if (params.compare(at, key.size() + 1, key + "=") == 0) return;
      at = end + 1;
    }
    o.value += (o.value.empty() ? "" : ":") + key + "=" + value;
    return;
  }
  job.options.push_back({"-x265-params", key + "=" + value, true});
}

// -level auto (ours): the level a player reads to know whether it can play
// the stream, from the picture size at up to 30 pictures a second: 4.1 for
// 1080p, 5.1 for 4K. x265 keeps to the level's rate and buffer, x264 to its
// reference frames. Other encoders take no level this way.
void ChooseVideoLevel(TEncodeJob& job) {
  const auto asked = std::find_if(job.options.begin(), job.options.end(), [](const TOption& o) {
    return (o.name == "-level" || o.name == "-level:v") && o.value == "auto";
  });
  if (asked == job.options.end()) return;
  job.options.erase(asked);
  if (job.no_video) return;
  const std::string codec = LastValue(job.options, "-c:v");
  if (codec != "libx265" && codec != "libx264") return;
  const size_t x = job.size.find('x');
  long width = 0, height = 0;
  try {
    width = std::stol(job.size.substr(0, x));
    height = std::stol(job.size.substr(x + 1));
  } catch (...) {
    return;  // no size given: the encoder's own choice stands
  }
  if (x == std::string::npos || width <= 0 || height <= 0) return;
  const long pixels = width * height;
  // Largest picture of each level (HEVC luma samples; H.264 16x16 blocks).
  const char* level = pixels <= 552960    ? "3"
                      : pixels <= 983040  ? "3.1"
                      : pixels <= 2228224 ? "4.1"
                      : pixels <= 8912896 ? "5.1"
                                          : "6.1";
  if (codec == "libx265") {
    AddX265Param(job, "level-idc", level);
    return;
  }
  const long blocks = ((width + 15) / 16) * ((height + 15) / 16);
  const char* avc = blocks <= 1620    ? "3"
                    : blocks <= 3600  ? "3.1"
                    : blocks <= 8192  ? "4.1"
                    : blocks <= 36864 ? "5.1"
                                      : "6.1";
  job.options.push_back({"-level:v", avc, true});
}

// A source's own size may be odd (a film cropped to 1918x817), which no
// encoder of 4:2:0 pictures takes: the size goes down to even numbers.
void EvenSize(TEncodeJob& job) {
  const size_t x = job.size.find('x');
  char* end = nullptr;
  const long width = std::strtol(job.size.c_str(), &end, 10);
  if (x == std::string::npos || end != job.size.c_str() + x) return;
  const long height = std::strtol(job.size.c_str() + x + 1, &end, 10);
  if (*end != '\0' || width < 2 || height < 2 || (width % 2 == 0 && height % 2 == 0)) return;
  job.size = std::to_string(width / 2 * 2) + "x" + std::to_string(height / 2 * 2);
  for (TOption& o : job.options)
    if (o.name == "-s") o.value = job.size;
}

// x265 tells its settings on stderr at its own log level, whatever ffmpeg's
// is; only its errors belong in a job's messages.
void QuietX265(TEncodeJob& job) {
  if (job.no_video || LastValue(job.options, "-c:v") != "libx265") return;
  AddX265Param(job, "log-level", "error");
}

// x265 gives a machine of fewer than four cores one frame thread, and its
// wavefront alone leaves a core idle on anything below 1080p: two frames
// in flight cost next to nothing in quality.
void X265FrameThreads(TEncodeJob& job, unsigned cores) {
  if (job.no_video || LastValue(job.options, "-c:v") != "libx265" || cores >= 4) return;
  AddX265Param(job, "frame-threads", "2");
}

// Fits the audio bitrate to what the chosen encoder can take, so a choice
// the lists offer never ends a job with an encoder error, and to the
// profile's ceiling (-maxab).
void FitAudioBitrate(TEncodeJob& job) {
  if (job.audio_bitrate.empty()) return;
  long rate = 0;
  if (!ParseBitrate(job.audio_bitrate, rate)) return;
  const std::string extension = ExtensionOf(job.output);
  const std::string codec = job.audio_codec;
  long fitted = rate;
  if (codec == "mp2" || (codec.empty() && extension == ".mp2")) {
    long sample_rate = 0;
    try {
      sample_rate = std::stol(LastValue(job.options, "-ar"));
    } catch (...) {
    }
    fitted = FitMp2(rate, sample_rate);
  } else if (codec == "libvorbis" || (codec.empty() && extension == ".ogg")) {
    // libvorbis tops out near 240 kbit/s a channel.
    const long channels = ChannelsOf(job);
    fitted = std::min(rate, 240000 * std::max(1L, channels));
  } else if (IsOpus(job)) {
    // libopus takes up to 256 kbit/s a channel.
    fitted = std::min(rate, 256000 * ChannelsOf(job));
  }
  if (job.max_audio_bitrate > 0) fitted = std::min(fitted, job.max_audio_bitrate);
  if (fitted == rate) return;
  job.audio_bitrate = std::to_string(fitted);
  for (TOption& o : job.options)
    if (o.name == "-b:a") o.value = job.audio_bitrate;
}

}  // namespace

bool ParseCropBars(const std::string& text, TCropBars& bars) {
  int sides[4] = {};
  size_t at = 0;
  for (int k = 0; k < 4; ++k) {
    const size_t end = k < 3 ? text.find(':', at) : text.size();
    if (end == std::string::npos || end == at || end - at > 5) return false;
    const std::string part = text.substr(at, end - at);
    if (part.find_first_not_of("0123456789") != std::string::npos) return false;
    sides[k] = std::atoi(part.c_str());
    // Odd rows would part a chroma pair and the fields of an interlaced picture.
    if (sides[k] % 2 != 0) return false;
    at = end + 1;
  }
  bars = {sides[0], sides[1], sides[2], sides[3]};
  return true;
}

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
    if (arg == "-keepaspect") {
      job.keep_shape = true;
      continue;
    }
    if (arg == "-deinterlace") {
      const std::string next = i + 1 < args.size() ? args[i + 1] : "";
      job.deinterlace = TDeinterlace::Always;
      if (next == "auto" || next == "never" || next == "always") {
        if (next == "auto") job.deinterlace = TDeinterlace::Auto;
        if (next == "never") job.deinterlace = TDeinterlace::Never;
        ++i;
      }
      continue;
    }
    if (arg == "-crop") {
      const std::string next = i + 1 < args.size() ? args[i + 1] : "";
      if (next == "auto") {
        job.crop = TCropMode::Auto;
      } else if (next == "none") {
        job.crop = TCropMode::None;
      } else if (ParseCropBars(next, job.crop_bars)) {
        job.crop = TCropMode::Given;
      } else {
        return "-crop needs auto, none or T:B:L:R (even numbers of pixels)";
      }
      ++i;
      continue;
    }
    if (arg == "-maxab") {
      long cap = 0;
      if (i + 1 >= args.size() || !ParseBitrate(args[i + 1], cap) || cap <= 0)
        return "-maxab needs a bitrate";
      job.max_audio_bitrate = cap;
      ++i;
      continue;
    }
    if (arg == "-maxfps") {
      const TRate cap = ParseRate(i + 1 < args.size() ? args[i + 1] : "");
      if (!cap.Known()) return "-maxfps needs a frame rate";
      job.max_fps = cap;
      ++i;
      continue;
    }
    if (arg == "-noresume") {
      job.no_resume = true;
      continue;
    }
    if (arg == names::kSegmentWorkersOption) {
      char* end = nullptr;
      const long n = i + 1 < args.size() ? std::strtol(args[i + 1].c_str(), &end, 10) : 0;
      if (i + 1 >= args.size() || *end != '\0' || n < 1 || n > 64)
        return arg + " needs a number of workers from 1 to 64";
      job.segment_workers = static_cast<int>(n);
      ++i;
      continue;
    }
    if (arg == names::kJobRecordOption) {
      job.record_job = true;
      continue;
    }
    if (arg == "-keeplocation") {
      job.keep_location = true;
      continue;
    }
    if (arg == "-audiotrack" || arg == "-subtitle") {
      int& track = arg == "-audiotrack" ? job.audio_track : job.subtitle_track;
      char* end = nullptr;
      const long n = i + 1 < args.size() ? std::strtol(args[i + 1].c_str(), &end, 10) : 0;
      if (i + 1 >= args.size() || *end != '\0' || n < 1 || n > 999)
        return arg + " needs a track number from 1";
      track = static_cast<int>(n);
      ++i;
      continue;
    }
    if (arg == "-chapters") {
      if (i + 1 >= args.size() || !ParseChapterStarts(args[i + 1], job.chapters))
        return "-chapters needs times in seconds, rising, joined by \",\" (0,3,6.04)";
      ++i;
      continue;
    }
    if (arg == "-subfile") {
      if (i + 1 >= args.size()) return "-subfile needs a subtitle file";
      job.subtitle_file = args[++i];
      continue;
    }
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
      if (Contains(kNumberOptions, arg)) option.value = WithDecimalPoint(option.value);
    }
    if (option.name.empty()) continue;
    if (IsCodecOption(option.name)) option.value = std::string(Renamed(option.value, kCodecNames));

    if (option.name == "-c:a" || option.name == "-acodec") job.audio_codec = option.value;
    if (option.name == "-b:a") job.audio_bitrate = option.value;
    if (option.name == "-t") job.duration_limit = option.value;
    if (option.name == "-f") job.format = option.value;
    if (option.name == "-an") job.no_audio = true;
    if (option.name == "-vn") job.no_video = true;
    if (option.name == "-s") job.size = option.value;
    job.options.push_back(std::move(option));
  }
  if (job.input.empty()) return "no input is given (-i INPUT)";
  FitAudioBitrate(job);
  FitOpusRate(job);
  EvenSize(job);
  ChooseVideoLevel(job);
  QuietX265(job);
  X265FrameThreads(job, std::thread::hardware_concurrency());
  // swscale's own default (bicubic) blurs a picture it shrinks; spline keeps
  // its detail for a few percent more time. A command line's choice wins.
  if (!job.no_video && LastValue(job.options, "-sws_flags").empty())
    job.options.push_back({"-sws_flags", "spline+accurate_rnd", true});
  return {};
}

bool ParseBitrate(const std::string& text, long& rate) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || errno != 0 || value < 0) return false;
  double scale = 1;
  if (*end == 'k' || *end == 'K') {
    scale = 1e3;
    ++end;
  } else if (*end == 'M') {
    scale = 1e6;
    ++end;
  }
  if (*end != '\0' || value * scale > 1e12) return false;
  rate = static_cast<long>(value * scale + 0.5);
  return true;
}

TOutputRange OutputRange(const TEncodeJob& job) {
  TOutputRange range{LastValue(job.options, "-ss"), job.duration_limit};
  const std::string end = LastValue(job.options, "-to");
  if (!range.length.empty() || end.empty()) return range;
  const double start = range.start.empty() ? 0 : DurationSeconds(range.start);
  const double to = DurationSeconds(end);
  // One that ends before it starts is ffmpeg's to refuse.
  if (start < 0 || to <= start) return range;
  char text[32];
  std::snprintf(text, sizeof text, "%.6f", to - start);
  range.length = text;
  return range;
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

std::string Lowered(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

bool IsAmrNbCodec(const std::string& codec) {
  return Contains(kAmrNbCodecs, codec);
}

}  // namespace encoder
