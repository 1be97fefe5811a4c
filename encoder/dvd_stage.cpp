#include "dvd_stage.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "console.h"
#include "ffmpeg_run.h"
#include "output_file.h"
#include "picture_start.h"
#include "progress.h"
#include "stop_signal.h"

namespace encoder {
namespace {

// NUT keeps the disc's 90 kHz times, so that the segments cut at the
// pictures one run cuts at (Matroska's milliseconds would move a picture
// on a cut or on the end to the other side).
constexpr char kCopy[] = "/title.nut";
constexpr char kPartCopy[] = "/title.part.nut";
constexpr char kCopyClaim[] = "/title.claim";
// Kept free beside the copy: the segments and the output need room too.
constexpr int64_t kSpareBytes = 256 << 20;
constexpr int64_t kMegabyte = 1 << 20;
// A sample at 96 kHz, a third of the least that lies between two pictures'
// times and a limit given in milliseconds.
constexpr double kHair = 11e-6;

// The copy's streams, in this order: the fed input's are named by their ids.
constexpr char kCopiedAudio[] = "0:a:0";
constexpr char kCopiedSubPicture[] = "0:s:0";

// The stream a "-map" list names first ("0:i:0x80"); "" when none.
std::string MappedStream(const std::vector<std::string>& map) {
  for (size_t i = 0; i + 1 < map.size(); ++i)
    if (map[i] == "-map") return map[i + 1];
  return {};
}

void Replace(std::vector<std::string>& args, const std::string& from, const std::string& to) {
  if (from.empty()) return;
  for (std::string& arg : args)
    for (size_t at = arg.find(from); at != std::string::npos; at = arg.find(from, at + to.size()))
      arg.replace(at, from.size(), to);
}

// The fed input's options that tell how to decode its streams, not how to
// read the program stream (its format and how far to probe it).
std::vector<std::string> DecodingOptions(const std::vector<std::string>& options) {
  std::vector<std::string> kept;
  for (size_t i = 0; i + 1 < options.size(); i += 2)
    if (options[i] == "-palette" || options[i] == "-canvas_size")
      kept.insert(kept.end(), {options[i], options[i + 1]});
  return kept;
}

std::string Megabytes(int64_t bytes) {
  return std::to_string((bytes + kMegabyte - 1) / kMegabyte) + " MB";
}

// Copies the title's streams into the folder's copy, named whole once on the disk.
std::string Copy(const std::string& folder, const TTitleOpener& open_title, const TTitleCopy& what,
                 const TInputSource& source) {
  int64_t bytes = 0;
  std::string error;
  const std::shared_ptr<TInputFeed> feed = open_title(bytes, error);
  if (!feed) return error;
  // Told before the copy begins, not when the disk is full part way.
  struct statvfs vfs;
  if (statvfs(folder.c_str(), &vfs) == 0 &&
      static_cast<int64_t>(vfs.f_bavail) * static_cast<int64_t>(vfs.f_frsize) < bytes + kSpareBytes)
    return "no room for a copy of the title beside the output (" + Megabytes(bytes + kSpareBytes) +
           " needed)";

  TInputSource fed;
  fed.options = source.options;
  // A program stream times only some of its pictures; the copy times each.
  fed.options.insert(fed.options.end(), {"-fflags", "+genpts"});
  fed.ffmpeg_input = "pipe:0";
  fed.feed = feed;
  if (!source.video_map.empty()) fed.video_map = {"-map", "0:v:0"};
  if (const std::string audio = MappedStream(source.audio_map); !audio.empty())
    fed.audio_map = {"-map", audio};
  if (const std::string sub = MappedStream(source.subtitle_map); !sub.empty())
    fed.subtitle_map = {"-map", sub};
  else if (!what.burnt.empty())
    fed.subtitle_map = {"-map", what.burnt};
  TEncodeJob copy;
  copy.output = folder + kCopy;
  // Every packet as the disc has it, also before the first key picture:
  // the decoder of the one-run conversion gets those too.
  copy.options = {{"-c", "copy", true},
                  {"-copyinkf", "", false},
                  {"-map_metadata", "-1", true},
                  {"-f", "nut", true}};
  // FLAC keeps the decoder's samples and their depth (16, 20 or 24 bits).
  if (what.lpcm)
    copy.options.insert(copy.options.end(),
                        {{"-c:a", "flac", true}, {"-compression_level", "0", true}});
  TOutputTarget out;
  out.temp = folder + kPartCopy;
  // The job's time stays at its start while the disc is read; the frames
  // told show it moving.
  TProgressView view;
  view.hold_us = 0;
  PrintLine("Copying the title from the disc beside the output, for its segments");
  const TRunResult run = RunPlain(copy, fed, out, view);
  if (run.stopped || StopSignal() != 0) return "stopped";
  if (run.start_error != 0)
    return "ffmpeg was not found (" + FfmpegDescription() + "): " + strerror(run.start_error);
  if (!feed->Error().empty()) return feed->Error();
  if (run.status != 0) return "the title could not be copied from the disc";
  if (!SyncPath(out.temp) || rename(out.temp.c_str(), copy.output.c_str()) != 0 ||
      !SyncPath(folder, O_RDONLY | O_DIRECTORY))
    return "cannot write in the segment folder: " + std::string(strerror(errno));
  return {};
}

// The copy's claim: runs that share the folder copy the title once, the
// others wait for it, telling how far the copy has come (its megabytes as
// the pictures told) so that nobody takes them for stalled. False when a
// stop came first.
bool TakeCopyClaim(const std::string& folder, int& fd) {
  fd = open((folder + kCopyClaim).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return true;  // a folder of this run's own: nobody else copies
  for (int turn = 1; flock(fd, LOCK_EX | LOCK_NB) != 0; ++turn) {
    if (StopSignal() != 0) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    struct stat st;
    if (turn % 25 == 0 && stat((folder + kPartCopy).c_str(), &st) == 0)
      WriteAll(STDOUT_FILENO, ProgressLine(std::to_string(st.st_size / kMegabyte), 0, "N/A"));
  }
  return true;
}

}  // namespace

std::string StageTitle(const std::string& folder, const TTitleOpener& open_title,
                       const TTitleCopy& what, TInputSource& source) {
  int claim = -1;
  const bool claimed = TakeCopyClaim(folder, claim);
  std::string error = claimed ? "" : "stopped";
  const std::string copy = folder + kCopy;
  struct stat st;
  if (claimed && (lstat(copy.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0)) {
    unlink((folder + kPartCopy).c_str());
    error = Copy(folder, open_title, what, source);
  }
  if (claim >= 0) close(claim);
  if (!error.empty()) return error;

  TInputSource staged;
  staged.options = DecodingOptions(source.options);
  staged.ffmpeg_input = "file:" + copy;
  staged.video_map = source.video_map;
  staged.audio_map = source.audio_map;
  staged.subtitle_map = source.subtitle_map;
  for (std::vector<std::string>* map :
       {&staged.video_map, &staged.audio_map, &staged.subtitle_map}) {
    Replace(*map, MappedStream(source.audio_map), kCopiedAudio);
    Replace(*map, MappedStream(source.subtitle_map), kCopiedSubPicture);
    Replace(*map, what.burnt, kCopiedSubPicture);
  }
  // The chapters, given for the disc's output start, are moved back by it
  // as that start moves them.
  staged.extra_inputs = source.extra_inputs;
  if (!staged.extra_inputs.empty() && !source.output_start.empty())
    staged.extra_inputs.insert(staged.extra_inputs.begin(),
                               {"-itsoffset", "-" + source.output_start});
  staged.output_options = source.output_options;
  staged.no_audio = source.no_audio;
  // The output starts at the copy's first picture, as the title's at the
  // disc's: the sound before it was the title before's.
  // The copy's sound keeps its own clock (1/48000 s), so the start that
  // it sets may be a sample off the disc's: the pictures are put a hair
  // late rather than early, and one that lies on a cut or on the end falls
  // where one run puts it, on the far side.
  if (const double delay = FileFirstPictureDelay(copy) - kHair; delay > 0) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", delay);
    staged.output_start = text;
  }
  source = std::move(staged);
  return {};
}

}  // namespace encoder
