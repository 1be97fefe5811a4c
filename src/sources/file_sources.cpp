#include "sources/file_sources.h"

#include <algorithm>
#include <filesystem>

#include "platform/numbers.h"
#include "platform/text.h"

namespace fp {

namespace {

// Below this, an audio rate worked out from the total is taken as unknown.
constexpr long long kLeastGuessedAudio = 32;

bool IsInteger(const std::string& text, long long& value) {
  const std::optional<long long> number = ParseInteger(text);
  if (number) value = *number;
  return number.has_value();
}

// A text as a plain decimal integer, or the fallback when it is not one.
std::string PlainInteger(const std::string& text, const char* fallback) {
  long long value = 0;
  return IsInteger(text, value) ? std::to_string(value) : fallback;
}

// Differences of texts that may not be numbers count them as 0.
long long Number(const std::string& text) {
  long long value = 0;
  return IsInteger(text, value) ? value : 0;
}

// "hh:mm:ss" in digits, the hours of two or more ("100:00:00"); "N/A, bit"
// (no duration) or "1193:02:" (a cut text) are not.
bool IsDurationText(const std::string& text) {
  const size_t hours = text.find(':');
  if (hours == std::string::npos || hours < 2 || text.size() != hours + 6 || text[hours + 3] != ':')
    return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (i != hours && i != hours + 3 && (text[i] < '0' || text[i] > '9')) return false;
  return true;
}

}  // namespace

const char* const kAddFilesFilter =
    "All Support Format (*.avi *.mpg *.mpeg *.wmv *.asf *.asx *.mov *.dat *.qt *.vob *.3gp *.3g2 "
    "*.mp4 *.m4v *.rm *.rmvb *.ram *.mkv *.flv *.mjpg *.mjpeg *.ts *.m2ts *.h264 *.xwmv *.yuv)"
    ";;WMV Format (*.wmv *.asf *.asx)"
    ";;MPEG Format (*.mpg *.mpeg)"
    ";;AVI Format (*.avi)"
    ";;Quick Time Format (*.qt *.mov)"
    ";;VCD Format (*.dat)"
    ";;MP4 Format (*.mp4 *.m4v *.m4a)"
    ";;DVD Format (*.vob)"
    ";;3GP Format (*.3gp)"
    ";;RM Format (*.rm *.rmvb *.ram)"
    ";;FLV Format (*.flv)"
    ";;All File (*)";

std::string ItemName(std::string_view path) {
  std::string name = std::filesystem::path(std::string(path)).filename().string();
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  return name;
}

std::optional<Toriginalinfo> SourceFromProbe(const std::string& path, TProbeResults probe) {
  long long total = 0;
  const bool duration_known = IsDurationText(probe.probe_duration);
  if (IsInteger(probe.probe_total_kbps, total)) {
    if (probe.probe_video_kbps.empty())
      probe.probe_video_kbps = probe.probe_audio_kbps.empty()
                                   ? probe.probe_total_kbps
                                   : std::to_string(total - Number(probe.probe_audio_kbps));
    if (probe.probe_audio_kbps.empty()) {
      // What the picture leaves of the total; a few kbit/s of it are only
      // the container's share, which no audio encoder takes as a rate.
      const long long left = total - Number(probe.probe_video_kbps);
      probe.probe_audio_kbps = left < kLeastGuessedAudio ? "0" : std::to_string(left);
    }
  } else if (duration_known || probe.probe_duration.empty()) {
    // Without an overall rate only a banner that cannot tell the length
    // passes: a raw stream, or a file written as a stream, converts all the
    // same. Its rates are the usual guesses.
    return std::nullopt;
  }
  if (probe.probe_audio_kbps == "0") probe.probe_audio_kbps = "128";
  const bool has_picture = !probe.probe_size.empty();
  if (!has_picture) probe.probe_size = "320x240";

  Toriginalinfo info;
  info.path = path;
  info.has_picture = has_picture;
  info.frame_size = probe.probe_size;
  info.display_aspect = probe.probe_display_aspect;
  info.duration = duration_known ? probe.probe_duration : kUnknownDuration;
  info.video_bitrate = PlainInteger(probe.probe_video_kbps, "768");
  info.audio_bitrate = PlainInteger(probe.probe_audio_kbps, "128");
  return info;
}

std::string NotAddedReason(const TProbeOutcome& probe, int deadline_seconds) {
  if (!probe.started) return "the encoder program could not be started: " + probe.start_error;
  if (probe.timed_out)
    return "reading it took longer than " + std::to_string(deadline_seconds) + " seconds";
  // The encoder's own word, the last line it signed.
  static constexpr std::string_view kSigned = "register.dat: ";
  std::string reason;
  size_t start = 0;
  while (start < probe.output.size()) {
    size_t end = probe.output.find_first_of("\r\n", start);
    if (end == std::string::npos) end = probe.output.size();
    const std::string_view line = std::string_view(probe.output).substr(start, end - start);
    if (line.substr(0, kSigned.size()) == kSigned) reason = line.substr(kSigned.size());
    start = end + 1;
  }
  return reason.empty() ? "it holds no video or audio that can be converted" : reason;
}

std::string NotAddedText(const std::vector<TNotAdded>& files) {
  std::string text =
      files.size() == 1 ? "This file was not added:\n" : "These files were not added:\n";
  for (const TNotAdded& file : files) text += "\n" + file.path + "\n    " + file.reason;
  return text;
}

bool FolderAccepts(std::string_view file_name) {
  // The old fourteen, then the rest of what Add Files offers (so that a
  // folder of .mkv or .mov files is not passed over), then what cameras,
  // browsers and players make today.
  static constexpr std::string_view kExtensions[] = {
      ".avi", ".mpg",  ".vob",  ".mpeg", ".3gp",  ".mp4",  ".flv",  ".rm",  ".m4v", ".rmvb",
      ".wmv", ".asf",  ".qt",   ".asx",  ".mov",  ".dat",  ".3g2",  ".ram", ".mkv", ".mjpg",
      ".mjpeg", ".ts", ".m2ts", ".h264", ".xwmv", ".yuv",  ".m4a",  ".webm", ".mts", ".ogv"};
  const size_t dot = file_name.rfind('.');
  if (dot == std::string_view::npos) return false;
  const std::string extension = LowerAscii(file_name.substr(dot));
  return std::find(std::begin(kExtensions), std::end(kExtensions), extension) !=
         std::end(kExtensions);
}

std::vector<std::string> FolderVideoFiles(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    // The name alone decides, as it always has; a folder named "x.avi" is
    // no video file, though.
    if (FolderAccepts(name) && !entry.is_directory(error)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  std::vector<std::string> paths;
  for (const std::string& name : names) paths.push_back(folder + "/" + name);
  return paths;
}

std::vector<std::string> FilesToAdd(const std::vector<std::string>& paths) {
  std::vector<std::string> files;
  for (const std::string& path : paths) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
      for (std::string& file : FolderVideoFiles(path)) files.push_back(std::move(file));
    } else {
      files.push_back(path);
    }
  }
  return files;
}

int SelectionAfterRemove(int count, const std::vector<int>& removed) {
  const int left = count - static_cast<int>(removed.size());
  if (left <= 0 || removed.empty()) return left > 0 ? 0 : -1;
  // The row now at the last removed row's position, or the last row.
  const int position = removed.back() - static_cast<int>(removed.size()) + 1;
  return std::min(position, left - 1);
}

}  // namespace fp
