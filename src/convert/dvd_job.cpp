#include "convert/dvd_job.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "convert/encoder_output.h"
#include "convert/file_job.h"
#include "platform/text.h"

namespace fp {

std::string TitleSetOf(const std::string& ifo_path) {
  const std::string name = std::filesystem::path(ifo_path).filename().string();
  return name.size() >= 6 ? name.substr(4, 2) : std::string();
}

std::string DvdRootOf(const std::string& ifo_path) {
  // The last folder named video_ts on the way to the file.
  const std::string folders = std::filesystem::path(ifo_path).parent_path().string();
  const std::string lowered = LowerAscii(folders);
  for (size_t end = lowered.size(); end != std::string::npos && end > 0;) {
    const size_t slash = lowered.rfind('/', end - 1);
    if (slash == std::string::npos) break;
    if (lowered.compare(slash + 1, end - slash - 1, "video_ts") == 0)
      return slash == 0 ? "/" : folders.substr(0, slash);
    end = slash;
  }
  return {};
}

std::string DvdSourceAddress(const std::string& title_set, int32_t start, int32_t end,
                             const std::string& audio, const std::string& subtitle,
                             const std::string& root) {
  return "vts://" + title_set + "*" + std::to_string(start) + "*" + std::to_string(end) + "*" +
         audio + "*" + subtitle + "*/" + root;
}

std::string DvdSourceAddress(const std::string& title_set, const std::vector<vts::TSectorRun>& runs,
                             const std::string& audio, const std::string& subtitle,
                             const std::string& root) {
  return "vts://" + title_set + "*" + vts::RunsText(vts::JoinedRuns(runs)) + "*" + audio + "*" +
         subtitle + "*/" + root;
}

std::string DurationLimit(double seconds) {
  const int64_t ms = std::llround(std::max(0.0, seconds) * 1000);
  std::string text = " -t " + TimeText(ms / 1000);
  if (ms % 1000 == 0) return text;
  char fraction[8];
  std::snprintf(fraction, sizeof fraction, ".%03d", static_cast<int>(ms % 1000));
  return text + fraction;
}

TDvdJobItem DvdJobItemOf(const TConvertInfo& item, const std::string& caption) {
  return {.ifo_path = item.path,
          .start_sector = item.start_sector,
          .end_sector = item.end_sector,
          .audio_id = item.audio_id,
          .subtitle_id = item.subtitle_id,
          .seconds = item.end_time - item.start_time,
          .caption = caption,
          .play_seconds = item.play_seconds,
          .runs = item.runs,
          .chapters = item.chapter_starts};
}

bool IsMatroskaOutput(const std::string& extension, const std::string& format_opt) {
  std::string format, word, previous;
  for (std::istringstream words(format_opt); words >> word; previous = word)
    if (previous == "-f") format = word;
  return format.empty() ? LowerAscii(extension) == ".mkv" : format == "matroska";
}

std::string DvdChaptersOption(const TDvdJobItem& item, const std::string& extension,
                              const std::string& format_opt) {
  if (item.chapters.empty() || !IsMatroskaOutput(extension, format_opt)) return {};
  std::string list;
  for (double start : item.chapters) {
    // Milliseconds, written with a point whatever the system's separator.
    const int64_t ms = std::llround(std::max(0.0, start) * 1000);
    char fraction[8] = "";
    if (ms % 1000 != 0)
      std::snprintf(fraction, sizeof fraction, ".%03d", static_cast<int>(ms % 1000));
    list += (list.empty() ? "" : ",") + std::to_string(ms / 1000) + fraction;
  }
  return " -chapters " + list;
}

bool PrepareDvdJob(const TDvdJobItem& item, const std::string& folder, const std::string& extension,
                   intputrec& job, std::string& reason, const TTakenNames& taken) {
  const std::string root = DvdRootOf(item.ifo_path);
  if (root.empty()) {
    reason = "The title's files cannot be found: " + item.ifo_path +
             " does not lie in a VIDEO_TS folder.";
    return false;
  }
  // A FIFO or a device in a file's place would hold the job until the stall
  // watch ends it; refused at once, by name.
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::file_type type = fs::status(item.ifo_path, error).type();
  std::string odd = type == fs::file_type::regular || type == fs::file_type::not_found ||
                            type == fs::file_type::none
                        ? std::string()
                        : item.ifo_path;
  const std::string title_set = TitleSetOf(item.ifo_path);
  if (odd.empty()) odd = vts::TitleSetFileNotRegular(root, std::atoi(title_set.c_str()));
  if (!odd.empty()) {
    reason = odd + " is not a regular file: a DVD is read from regular files only.";
    return false;
  }
  // The item's own start sector: a chapter starts where its first cell
  // does. What does not play as one run plays as its chain does.
  job.input = item.runs.empty()
                  ? DvdSourceAddress(title_set, item.start_sector, item.end_sector, item.audio_id,
                                     item.subtitle_id, root)
                  : DvdSourceAddress(title_set, item.runs, item.audio_id, item.subtitle_id, root);
  // The disc's own playing time, frames included, where it tells one.
  job.limit_opt = DurationLimit(item.play_seconds > 0 ? item.play_seconds : item.seconds);
  bool shortened = false;
  job.output = CaptionJobOutput(folder, item.caption, extension, taken, &shortened);
  job.output_note = shortened ? kShortenedNameNote : "";
  return true;
}

}  // namespace fp
