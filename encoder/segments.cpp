// Segments, as built here:
// - The picture alone is encoded in pieces of SegmentSeconds() of output
//   time, one ffmpeg run each: an exact seek to k lengths and a limit of one
//   length (the last piece takes the rest), so that every run, first or
//   resumed, cuts at the same pictures whatever the source's time stamps.
//   A job's part of the source (-ss, -t, -to) is cut the same way from
//   its start: piece k starts at the offset plus k lengths. Restored film
//   is cut in whole cycles of its decimation, each piece read from a cycle
//   earlier and counted in pictures (DropLeadIn). A second pass is made
//   as each piece's own two passes, with its own log in the folder. A
//   picture subtitle burnt in is read from a minute before the piece
//   (OverlayFromEarlier). Where the pictures are laid on a steady rate's
//   steps, a piece is whole pictures and counted (-frames:v), as film's
//   are: a length between two steps would show a picture twice at a cut.
//   A job's -r rounds the pictures to its steps under a muxer of variable
//   rates too, from the piece's start: there a piece's length is whole
//   steps, cut by time.
//   Each piece is a Matroska file (any codec, no edit lists), written as
//   "NNNNN.part.mkv", synced and renamed "NNNNN.mkv" once whole.
// - The pieces live in a hidden folder beside the temporary output, named
//   from the same mark plus ".seg" (".stem.part-HOST-PID.ext.seg/"), with a
//   "lock" file whose flock the run holds and a "manifest" (job key, piece
//   length) replaced whole (write, fsync, rename).
// - A run that finds a folder of this output whose lock is free and whose
//   run is gone takes it over when its key is this job's (rename to its own
//   mark) and keeps the named pieces that open as pictures, wherever they
//   are; it encodes the missing ones. Any other such folder goes: another
//   key, a -noresume run, a week old.
// - Up to -segworkers pieces are encoded side by side, a thread and an
//   ffmpeg each; a worker takes a piece by the flock of its "NNNNN.claim"
//   file, so that no piece is made twice, and the progress told is the
//   sum of the pieces done and under way.
// - Runs that share a job's pieces (FRAMEPRESS_SHARED_SEGMENTS: a
//   cluster's tasks on one film) use one folder named by the output and
//   the key (".name.ext.KEY.seg/"), take pieces by the same claims, take
//   again those whose claim a dead run let go, and the run that finds them
//   all whole joins them under the flock of "join"; the folder goes once
//   the output is named.
// - Sound, subtitles, chapters and metadata are never cut: the last pass
//   reads them whole from the source, in one run, beside the joined picture
//   (concat demuxer with each piece's own length, copied), so nothing jumps
//   or clicks at a join and the output holds what one run would.
// - A DVD title is first copied whole into the folder (dvd_stage.h), and
//   its segments and sound are read from that copy; its output starts at
//   the copy's first picture, where the segments are cut from.
// - Stop, a failure and success all remove the folder; a run that could
//   not clean up (killed) or whose program died under it (the stop signal
//   then comes from the program's end, not from Stop) leaves it, for the
//   next run of the job.
#include "segments.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <optional>
#include <thread>

#include "child_process.h"
#include "completeness.h"
#include "console.h"
#include "frame_rate.h"
#include "libav.h"
#include "names/host_mark.h"
#include "names/job_key.h"
#include "names/job_record.h"
#include "names/segment_share.h"
#include "names/temporary_name.h"
#include "names/utf8.h"
#include "output_file.h"
#include "progress.h"
#include "stop_signal.h"

namespace encoder {
namespace {

constexpr std::string_view kFolderSuffix = ".seg";
constexpr long kQuietSeconds = 600;           // another host's folder untouched this long is gone
constexpr long kKeepSeconds = 7 * 24 * 3600;  // a resumable folder older than this goes

// The muxer's and the container's options: the joining pass's, not the picture's.
bool IsMuxOption(const std::string& name) {
  static constexpr std::string_view kNames[] = {
      "-f",          "-movflags",   "-brand",   "-default_mode", "-map_chapters",
      "-shortest",   "-t",          "-tag:v",   "-c:s",          "-muxdelay",
      "-muxpreload", "-packetsize", "-muxrate", "-write_tmcd",   "-use_editlist",
      "-fs"};
  if (std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames)) return true;
  return name.starts_with("-metadata") || name.starts_with("-disposition") ||
         name.starts_with("-map_metadata");
}

std::string Seconds(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6f", value);
  return text;
}

// The label of the filtered picture (file_streams.cpp).
constexpr std::string_view kPictureLabel = "[fpvideo]";

// A text subtitle is burnt in by the pictures' times, which the seek to a
// segment's start takes back to 0: the subtitle filter, last in the chain,
// sees them at the source's time, and the segment keeps its own.
std::vector<std::string> AtSourceTime(std::vector<std::string> video_map, double start) {
  for (std::string& arg : video_map) {
    const size_t at = arg.find("subtitles=");
    if (at == std::string::npos || !arg.ends_with(kPictureLabel)) continue;
    const std::string shift = Seconds(start) + "/TB";
    arg.insert(arg.size() - kPictureLabel.size(), ",setpts=PTS-" + shift);
    arg.insert(at, "setpts=PTS+" + shift + ",");
  }
  return video_map;
}

// An output that starts past its input's start (a title's first picture):
// the joining pass moves the input back by that much and cuts the sound
// before it at its sample, as ffmpeg's own -ss would; that -ss would also
// drop the copied picture's first group, decoded before it starts. The
// job's own sound filter cannot stand beside that graph: it goes into it,
// before the cut, where ffmpeg puts an output's -ss.
void FromOutputStart(TInputSource& input, TEncodeJob& joined) {
  if (input.output_start.empty()) return;
  input.options.insert(input.options.end(), {"-itsoffset", "-" + input.output_start});
  input.output_start.clear();
  if (input.audio_map.size() != 2 || input.audio_map[0] != "-map") return;
  std::string chain;
  for (const TOption& o : joined.options)
    if (o.name == "-af" || o.name == "-filter:a") chain = o.value + ",";
  std::erase_if(joined.options,
                [](const TOption& o) { return o.name == "-af" || o.name == "-filter:a"; });
  input.audio_map = {"-filter_complex",
                     "[" + input.audio_map[1] + "]" + chain + "atrim=start=0[fpsound]", "-map",
                     "[fpsound]"};
}

// The pass a job asks ffmpeg for (-pass N); empty for none.
std::string PassOf(const TEncodeJob& job) {
  std::string pass;
  for (const TOption& o : job.options)
    if (o.name == "-pass") pass = o.value;
  return pass;
}

// Restored film's decimation keeps four pictures of each five it sees,
// counting from the first. A segment starts where a cycle does and is read
// from a cycle earlier, so that field matching and decimation see what
// they see in one run; the pictures of that lead-in go.
constexpr std::string_view kDecimate = "decimate";
constexpr int kCycleIn = 5, kCycleOut = 4;

// Adds the cut of the lead-in after the decimation in a filter text.
bool DropLeadIn(std::string& filter) {
  const size_t at = filter.find(kDecimate);
  if (at == std::string::npos) return false;
  const size_t end = std::min(filter.find_first_of(",;[", at), filter.size());
  filter.insert(end, ",trim=start_frame=" + std::to_string(kCycleOut) + ",setpts=PTS-STARTPTS");
  return true;
}

// Whether film's segments can be counted in its pictures: one decimation
// (in a -vf option or the graph), and each picture it keeps is one of the
// output (no rate but film's own, nothing picked from them).
bool FilmCountsWhole(const TEncodeJob& job, const TInputSource& source) {
  int found = 0;
  const auto look = [&found](const std::string& filter) {
    found += filter.find(kDecimate) != filter.npos;
    return filter.find("select") == filter.npos;
  };
  const TRate film{job.source_rate.num * kCycleOut, job.source_rate.den * kCycleIn};
  for (const TOption& o : job.options) {
    if ((o.name == "-vf" || o.name == "-filter:v") && !look(o.value)) return false;
    if ((o.name == "-r" || o.name == "-r:v") && !SameRate(ParseRate(o.value), film)) return false;
  }
  for (const std::string& arg : source.video_map)
    if (!look(arg)) return false;
  return found == 1;
}

// Where a picture subtitle burnt in (file_streams.cpp) comes into the
// graph: the label of its stream of the file ("[0:3]"), at the overlay or
// at the start of the chain that fits it to a cropped picture (crop.cpp);
// npos where the picture has none, or has it otherwise.
size_t SubtitleInput(const std::string& graph) {
  const size_t overlay = graph.find("]overlay");
  if (overlay == std::string::npos || graph.find("]overlay", overlay + 1) != std::string::npos ||
      !graph.ends_with(kPictureLabel))
    return std::string::npos;
  const size_t label = graph.rfind('[', overlay);
  if (label == std::string::npos) return std::string::npos;
  size_t input = label;
  if (graph.compare(label, overlay + 1 - label, "[fpsubfit]") == 0) {
    const size_t fitted = graph.find("[fpsubfit];");
    const size_t chain = graph.rfind(';', fitted);
    input = chain == std::string::npos ? 0 : chain + 1;
  }
  return graph.compare(input, 3, "[0:") == 0 ? input : std::string::npos;
}

bool OverlaysPictureSubtitle(const std::string& graph) {
  return SubtitleInput(graph) != std::string::npos;
}

// A subtitle shown across a cut began before it: the segment reads its
// subtitle stream from a second opening of the file, this long earlier,
// timed as its picture, so that the subtitle shows from its first picture.
// No line of a film stays on screen for a minute.
constexpr double kSubtitleLookback = 60;

// first: where the output starts in the input (a title's first picture).
void OverlayFromEarlier(TInputSource& input, double start, double first) {
  for (std::string& arg : input.video_map) {
    const size_t at = SubtitleInput(arg);
    if (at == std::string::npos) continue;
    const size_t end = arg.find(']', at);
    const std::string stream = arg.substr(at + 3, end - at - 3);
    arg.replace(at, end + 1 - at, "[fpsub]");
    const double from = std::max(0.0, start - kSubtitleLookback);
    const auto opened = 1 + std::count(input.extra_inputs.begin(), input.extra_inputs.end(), "-i");
    arg.insert(0, "[" + std::to_string(opened) + ":" + stream + "]setpts=PTS-" +
                      Seconds(start - from) + "/TB[fpsub];");
    // A disc's sub-pictures are drawn in its own colours, on its canvas.
    for (size_t i = 0; i + 1 < input.options.size(); ++i)
      if (input.options[i] == "-palette" || input.options[i] == "-canvas_size")
        input.extra_inputs.insert(input.extra_inputs.end(),
                                  {input.options[i], input.options[i + 1]});
    input.extra_inputs.insert(input.extra_inputs.end(),
                              {"-ss", Seconds(first + from), "-i", input.ffmpeg_input});
  }
}

std::string SegmentName(int index) {
  char name[16];
  std::snprintf(name, sizeof name, "%05d.mkv", index);
  return name;
}

// A seek to seconds as text: a hair before it, so that a picture at that
// very time is the segment's first, whatever the rounding to microseconds.
std::string SeekSeconds(double seconds) {
  return Seconds(std::max(0.0, std::floor(seconds * 1e6) - 1) / 1e6);
}

// When the process started, in seconds since the epoch; 0 when unknown.
time_t ProcessStart(const std::string& stat_line) {
  // The name in parentheses may hold anything: the fields follow its last ")".
  const size_t close = stat_line.rfind(')');
  if (close == std::string::npos) return 0;
  unsigned long long ticks = 0;
  if (std::sscanf(
          stat_line.c_str() + close + 1,
          " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %*d %*d %llu",
          &ticks) != 1)
    return 0;
  FILE* file = std::fopen("/proc/stat", "re");
  if (!file) return 0;
  long long boot = 0;
  char line[256];
  while (std::fgets(line, sizeof line, file) && std::sscanf(line, "btime %lld", &boot) != 1) {
  }
  std::fclose(file);
  const long hz = sysconf(_SC_CLK_TCK);
  return boot > 0 && hz > 0 ? static_cast<time_t>(boot + static_cast<long long>(ticks) / hz) : 0;
}

// Whether the run that made something at `made` still lives as pid. A
// zombie (killed, its parent gone and nobody reaping) writes no more, and
// a process that started after `made` is another that was given the same
// number (numbers come round again, soon on a busy machine).
bool ProcessLives(long pid, time_t made) {
  if (kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM) return false;
  FILE* stat = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "re");
  if (!stat) return true;
  char text[1024];
  const size_t got = std::fread(text, 1, sizeof text - 1, stat);
  std::fclose(stat);
  const std::string line(text, got);
  const size_t close = line.rfind(')');
  if (close == std::string::npos || close + 2 >= line.size()) return true;
  if (line[close + 2] == 'Z') return false;
  const time_t started = ProcessStart(line);
  // A second of slack for clocks that count whole seconds.
  return started == 0 || started <= made + 1;
}

// Removes the folder's files and the folder; never follows a link.
void RemoveFolder(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  if (DIR* dir = fdopendir(dup(fd))) {
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") unlinkat(fd, name.c_str(), 0);
    }
    closedir(dir);
  }
  close(fd);
  rmdir(path.c_str());
}

struct TManifest {
  std::string key;
  double segment_seconds = 0;
};

std::optional<TManifest> ReadManifest(const std::string& folder) {
  FILE* file = std::fopen((folder + "/manifest").c_str(), "re");
  if (!file) return std::nullopt;
  TManifest manifest;
  char key[64] = "";
  const int got = std::fscanf(file, "key %63s\nseconds %lf", key, &manifest.segment_seconds);
  std::fclose(file);
  if (got != 2) return std::nullopt;
  manifest.key = key;
  return manifest;
}

// Replaced whole, so that a power cut leaves the old manifest or the new.
bool WriteManifest(const std::string& folder, const TManifest& manifest) {
  const std::string text =
      "key " + manifest.key + "\nseconds " + Seconds(manifest.segment_seconds) + "\n";
  // A name of this run's own: runs that share the folder write it at once.
  const std::string fresh =
      folder + "/manifest.new-" + names::HostMark() + "-" + std::to_string(getpid());
  const int fd = open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool written =
      write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && fsync(fd) == 0;
  close(fd);
  if (!written || rename(fresh.c_str(), (folder + "/manifest").c_str()) != 0) return false;
  SyncPath(folder, O_RDONLY | O_DIRECTORY);
  return true;
}

// The picture time a segment file holds, in seconds; negative when it does
// not open as a picture.
double SegmentSpan(const std::string& path) {
  // Workers side by side ask at once; the library is loaded once.
  static std::mutex one_at_a_time;
  std::lock_guard<std::mutex> hold(one_at_a_time);
  std::string error;
  const TLibav* av = LoadLibav(error);
  if (!av) return -1;
  av->av_log_set_level(AV_LOG_QUIET);
  AVFormatContext* context = nullptr;
  if (av->avformat_open_input(&context, path.c_str(), nullptr, nullptr) != 0) return -1;
  double span = -1;
  if (av->avformat_find_stream_info(context, nullptr) >= 0 && context->nb_streams > 0 &&
      context->streams[0]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
      context->duration != AV_NOPTS_VALUE) {
    // The first segment starts after the encoder's reorder delay; what it
    // holds runs from its first picture.
    const int64_t start = context->start_time == AV_NOPTS_VALUE ? 0 : context->start_time;
    span = static_cast<double>(context->duration - start) / AV_TIME_BASE;
  }
  av->avformat_close_input(&context);
  return span;
}

// ffmpeg times the pictures by the output's muxer (its "auto" fps mode),
// and the segment muxer would pass for one that wants a constant rate: the
// picture pass is told what the output's own muxer would have chosen.
std::string FpsModeOf(const TEncodeJob& job) {
  std::string error;
  const TLibav* av = LoadLibav(error);
  if (!av) return {};
  const AVOutputFormat* format = av->av_guess_format(
      job.format.empty() ? nullptr : job.format.c_str(), job.output.c_str(), nullptr);
  if (!format) return {};
  if (std::string_view(format->name) == "avi") return "vfr";
  if (!(format->flags & AVFMT_VARIABLE_FPS)) return "cfr";
  return format->flags & AVFMT_NOTIMESTAMPS ? "passthrough" : "vfr";
}

// Whether the picture pass lays the pictures on a steady rate's steps
// (ffmpeg's cfr mode): the job's own choice, else its muxer's.
bool SteadySteps(const TEncodeJob& job) {
  std::string mode;
  for (const TOption& o : job.options)
    if (o.name.starts_with("-fps_mode") || o.name == "-vsync") mode = o.value;
  if (mode.empty()) mode = FpsModeOf(job);
  return mode == "cfr" || mode == "1";
}

// The job's own -r; unknown where it gives none.
TRate JobRate(const TEncodeJob& job) {
  TRate rate;
  for (const TOption& o : job.options)
    if (o.name == "-r" || o.name == "-r:v") rate = ParseRate(o.value);
  return rate;
}

// The output's picture rate: the job's -r, else the source's, film's once
// restored; unknown for a variable one.
TRate PictureRate(const TEncodeJob& job) {
  if (const TRate rate = JobRate(job); rate.Known()) return rate;
  if (job.film_restored && job.source_rate.Known())
    return {job.source_rate.num * kCycleOut, job.source_rate.den * kCycleIn};
  return job.source_rate;
}

// seconds made whole steps of rate (one at least); returns their number.
int OnWholeSteps(double& seconds, const TRate& rate) {
  const long steps = std::max(1L, std::lround(seconds * rate.Value()));
  seconds =
      static_cast<double>(steps) * static_cast<double>(rate.den) / static_cast<double>(rate.num);
  return static_cast<int>(steps);
}

// A folder of this output's runs that is not in use: its lock, taken.
struct TFound {
  std::string path;
  int lock = -1;
  time_t age = 0;
};

// Takes the lock of a gone run's folder; -1 while its run may live.
int TakeGoneFolder(const std::string& path, const names::TMark& mark, time_t& age) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) return -1;
  const time_t now = std::time(nullptr);
  age = now - st.st_mtime;
  const bool local = mark.host == names::HostMark();
  // The lock is made with the folder, by the run itself: its time tells
  // when that run lived.
  struct stat lock_st;
  const time_t made =
      lstat((path + "/lock").c_str(), &lock_st) == 0 ? lock_st.st_ctime : st.st_mtime;
  if (local && (mark.pid == getpid() || ProcessLives(mark.pid, made))) return -1;
  // A file system that shares no locks between machines shows every lock free.
  if (!local && age < kQuietSeconds) return -1;
  const int lock = open((path + "/lock").c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  if (lock < 0) {
    // Made but killed before its lock was: nothing in it is known to be whole.
    if (errno == ENOENT && age >= kQuietSeconds) RemoveFolder(path);
    return -1;
  }
  if (flock(lock, LOCK_EX | LOCK_NB) != 0) {
    close(lock);
    return -1;
  }
  return lock;
}

// The segment folders of output's runs that are gone, locked by us.
std::vector<TFound> GoneFolders(const std::string& output, bool any_output) {
  const names::TOutputName name = names::SplitOutputName(output);
  const std::string folder = name.dir.empty() ? "./" : name.dir;
  const std::string output_name = name.stem + name.ext;
  const size_t name_max = names::NameMax(name.dir);
  const size_t room = name_max > kFolderSuffix.size() ? name_max - kFolderSuffix.size() : 0;
  std::vector<TFound> found;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return found;
  while (const dirent* entry = readdir(dir)) {
    const std::string file = entry->d_name;
    if (!file.ends_with(kFolderSuffix)) continue;
    const std::string base = file.substr(0, file.size() - kFolderSuffix.size());
    const std::optional<names::TMark> mark = names::ParseMark(base);
    if (!mark || (!any_output && !names::MarkStandsFor(base, output_name, room))) continue;
    TFound f{folder + file};
    f.lock = TakeGoneFolder(f.path, *mark, f.age);
    if (f.lock >= 0) found.push_back(f);
  }
  closedir(dir);
  return found;
}

// This run's segment folder: made afresh, or an interrupted run's taken
// over; or, when runs share the job's segments, the one folder they share.
class TSegmentFolder {
 public:
  ~TSegmentFolder() {
    if (!path_.empty() && !keep_) RemoveFolder(path_);
    if (lock_ >= 0) close(lock_);
  }

  // Left for the next run of the job, as a killed run would leave it.
  void Keep() { keep_ = true; }
  bool Shared() const { return shared_; }
  // A shared folder this run made, which goes with it after all.
  void DropIfMade() { keep_ = !made_; }

  // False when no folder can be made (the caller then runs in one piece).
  bool Claim(const std::string& output, const std::string& key, double segment_seconds,
             bool fresh) {
    const names::TOutputName name = names::SplitOutputName(output);
    const size_t name_max = names::NameMax(name.dir);
    const size_t room = name_max > kFolderSuffix.size() ? name_max - kFolderSuffix.size() : 0;
    const std::string ours = names::TemporaryNameFor(output, names::HostMark(), getpid(), room) +
                             std::string(kFolderSuffix);
    manifest_ = {key, segment_seconds};
    for (TFound& f : GoneFolders(output, false)) {
      const std::optional<TManifest> m = ReadManifest(f.path);
      const bool same = m && !key.empty() && m->key == key &&
                        std::fabs(m->segment_seconds - segment_seconds) < 1e-6;
      if (same && !fresh && lock_ < 0 && f.age < kKeepSeconds &&
          rename(f.path.c_str(), ours.c_str()) == 0) {
        lock_ = f.lock;
        continue;
      }
      RemoveFolder(f.path);
      close(f.lock);
    }
    if (lock_ < 0) {
      if (mkdir(ours.c_str(), 0700) != 0) return false;
      lock_ =
          open((ours + "/lock").c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (lock_ < 0) {
        rmdir(ours.c_str());
        return false;
      }
      flock(lock_, LOCK_EX | LOCK_NB);
    }
    path_ = ours;
    return WriteManifest(path_, manifest_);
  }

  // The folder that every run of the job shares, named by the output and
  // the job's key; it stays when this run ends, unless this run joined it.
  // False, with errno, when it cannot be used.
  bool ClaimShared(const std::string& output, const std::string& key, double segment_seconds) {
    const names::TOutputName name = names::SplitOutputName(output);
    const std::string tail = "." + key + std::string(kFolderSuffix);
    const size_t name_max = names::NameMax(name.dir);
    const size_t room = name_max > tail.size() + 1 ? name_max - tail.size() - 1 : 0;
    const std::string path =
        name.dir + "." + std::string(names::Utf8Prefix(name.stem + name.ext, room)) + tail;
    shared_ = true;
    keep_ = true;
    made_ = mkdir(path.c_str(), 0700) == 0;
    if (!made_ && errno != EEXIST) return false;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode) || st.st_uid != getuid()) {
      errno = EEXIST;
      return false;
    }
    path_ = path;
    manifest_ = {key, segment_seconds};
    const std::optional<TManifest> m = ReadManifest(path_);
    if (!m) return WriteManifest(path_, manifest_);
    // Runs that cut the film differently cannot share its segments.
    if (m->key != key || std::fabs(m->segment_seconds - segment_seconds) > 1e-6) {
      errno = EINVAL;
      return false;
    }
    return true;
  }

  // Removes the pieces that cannot be whole: a killed run's part files
  // (where no other run may be writing them) and segments beyond count.
  void Tidy(int count) {
    DIR* dir = opendir(path_.c_str());
    if (!dir) return;
    while (const dirent* entry = readdir(dir)) {
      const std::string file = entry->d_name;
      int index = 0;
      if (!file.ends_with(".mkv") || std::sscanf(file.c_str(), "%5d", &index) != 1) continue;
      if (index >= count || (!shared_ && file.size() != 9)) unlink((path_ + "/" + file).c_str());
    }
    closedir(dir);
  }

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  int lock_ = -1;
  bool keep_ = false;
  bool shared_ = false;
  bool made_ = false;
  TManifest manifest_;
};

// A segment's claim, held while a worker of this or another run encodes
// it: the lock of its ".claim" file. Runs on other machines see it where
// their shared file system passes locks on.
class TClaim {
 public:
  ~TClaim() {
    if (fd_ >= 0) close(fd_);
  }
  bool Take(const std::string& folder, int index) {
    char name[24];
    std::snprintf(name, sizeof name, "/%05d.claim", index);
    fd_ = open((folder + name).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ >= 0 && flock(fd_, LOCK_EX | LOCK_NB) == 0) return true;
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    return false;
  }
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// The concat demuxer's list; each segment runs for its own length, so that
// the first one's reorder delay opens no gap.
bool WriteJoinList(const std::string& path, const std::vector<double>& spans) {
  std::string text = "ffconcat version 1.0\n";
  for (size_t i = 0; i < spans.size(); ++i)
    text += "file '" + SegmentName(static_cast<int>(i)) + "'\nduration " + Seconds(spans[i]) + "\n";
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  return written;
}

long long Microseconds(double seconds) {
  return static_cast<long long>(std::llround(seconds * 1e6));
}

}  // namespace

double SegmentSeconds() {
  return names::SegmentSeconds();
}

bool EncodesInSegments(const TEncodeJob& job, const TInputSource& source, double seconds) {
  // A fed title is copied whole first (source.stage), with its output's
  // start and its chapters; restored film of a disc stays whole.
  const bool staged = static_cast<bool>(source.stage);
  if ((source.feed && !staged) || job.no_video || !WantsVideo(job) || (staged && job.film_restored))
    return false;
  if (!staged && (!source.output_start.empty() || !source.extra_inputs.empty())) return false;
  if (seconds < 2 * SegmentSeconds()) return false;
  // The picture must be re-encoded from a stream of the file. A text
  // subtitle burnt in last is timed again per segment (AtSourceTime), a
  // picture subtitle read from before the cut (OverlayFromEarlier).
  if (source.video_map.empty()) return false;
  for (const std::string& arg : source.video_map) {
    if (arg == "-c:v" ||
        (arg.find("overlay") != std::string::npos && !OverlaysPictureSubtitle(arg)))
      return false;
    if (const size_t at = arg.find("subtitles=");
        at != std::string::npos &&
        (arg.find("subtitles=", at + 1) != std::string::npos || !arg.ends_with(kPictureLabel)))
      return false;
  }
  // A start or an end that reads as no time is ffmpeg's to judge, in one run.
  const TOutputRange range = OutputRange(job);
  if ((!range.start.empty() && DurationSeconds(range.start) < 0) ||
      (!range.length.empty() && DurationSeconds(range.length) < 0))
    return false;
  // Restored film is cut where a cycle of its decimation starts, counted
  // from the source's first picture: from there on, and at a known rate.
  if (job.film_restored && (!job.source_rate.Known() || !FilmCountsWhole(job, source) ||
                            (!range.start.empty() && DurationSeconds(range.start) > 0)))
    return false;
  // A second pass is made as each segment's own two passes, to the job's
  // bitrate. A first pass stays whole: what it makes is the log of the
  // whole picture, which a second run reads whole.
  if (const std::string pass = PassOf(job); !pass.empty()) {
    const bool rate = std::any_of(job.options.begin(), job.options.end(),
                                  [](const TOption& o) { return o.name == "-b:v"; });
    if (pass != "2" || !rate) return false;
  }
  for (const TOption& o : job.options) {
    // An end that reads as no time: ffmpeg's to judge.
    if (o.name == "-to" && range.length.empty()) return false;
    // A disc's stream keeps one buffer model (its VBV) from its first
    // picture to its last, which pieces encoded apart do not keep.
    if (o.name == "-target") return false;
    // A size limit ends the output where its bytes run out: one run stops
    // there, pieces would make the whole picture first.
    if (o.name == "-fs") return false;
    // A count of pictures ends the picture, not a time that pieces cut.
    if (o.name == "-vframes" || o.name == "-frames:v") return false;
    // A pass given to the encoder itself reads or writes a log of the
    // whole picture.
    if ((o.name == "-x265-params" || o.name == "-x264-params" || o.name == "-x264opts") &&
        o.value.find("pass=") != std::string::npos)
      return false;
    // A copied picture costs next to nothing to copy again.
    if ((o.name == "-c:v" || o.name == "-vcodec" || o.name == "-c") && o.value == "copy")
      return false;
  }
  return true;
}

std::string ResumeKey(const std::vector<std::string>& args) {
  std::vector<std::string> kept;
  for (const std::string& arg : args)
    if (!arg.empty() && arg != "-noresume") kept.push_back(arg);
  return names::JobKeyOfCommand(kept);
}

namespace {

// Where a job's picture is cut.
struct TCuts {
  double offset = 0;   // the job's start in the source
  double segment = 0;  // a segment's picture time
  int count = 0;
  double limit = -1;  // the job's length; negative: to the source's end
  bool two_pass = false;
  // Restored film: the time of a decimation cycle; 0 when not film.
  double cycle = 0;
  // Where segments are counted in pictures (film, a steady rate's steps):
  // a segment's; 0 where they are cut by time.
  int pictures = 0;
};

// One job's picture pass: which segments are still to be made, and the
// workers that make them side by side, each one ffmpeg at a time.
class TPicturePass {
 public:
  TPicturePass(const TEncodeJob& picture, const TInputSource& source, const std::string& folder,
               const TCuts& cuts)
      : picture_(picture), source_(source), folder_(folder), cuts_(cuts) {}

  // The segments not yet whole, from the first; done_us: the time of those that are.
  void Plan(std::vector<int> todo, long long done_us) {
    todo_ = std::move(todo);
    next_ = 0;
    done_us_ = done_us;
  }

  // Runs the plan with up to workers ffmpegs at once. Returns the first
  // failure or the stop; a segment another run holds is left to it.
  TRunResult Run(int workers) {
    workers = std::max(1, std::min(workers, static_cast<int>(todo_.size())));
    running_.assign(static_cast<size_t>(workers), TRunning{});
    std::vector<std::thread> threads;
    for (int w = 1; w < workers; ++w) threads.emplace_back([this, w] { Work(w); });
    Work(0);
    for (std::thread& t : threads) t.join();
    return result_;
  }

 private:
  struct TRunning {
    long long frame = 0;
    long long time_us = 0;
  };

  // Segment k's picture time: one length, the last one the rest, within
  // the job's own length.
  double Length(int k) const {
    const double start = k * cuts_.segment;
    double length = k + 1 < cuts_.count ? cuts_.segment : -1;
    if (cuts_.limit > 0)
      length = length > 0 ? std::min(length, cuts_.limit - start) : cuts_.limit - start;
    return length;
  }

  // The job's progress: the segments done, and each worker's so far.
  void Tell(int worker, long long frame, long long time_us, std::string_view bitrate) {
    std::lock_guard<std::mutex> hold(mutex_);
    // A run starts before its first picture (the encoder's delay): no
    // worker takes time from the others.
    running_[static_cast<size_t>(worker)] = {frame, std::max(0LL, time_us)};
    long long frames = done_frames_, us = done_us_;
    for (const TRunning& r : running_) {
      frames += r.frame;
      us += r.time_us;
    }
    told_us_ = std::max(told_us_, us);
    WriteAll(STDOUT_FILENO, ProgressLine(std::to_string(frames), told_us_, bitrate));
  }

  void Fail(const TRunResult& run) {
    std::lock_guard<std::mutex> hold(mutex_);
    halt_ = true;
    if (!failed_) result_ = run;
    failed_ = true;
  }

  void Work(int worker) {
    for (;;) {
      int k;
      {
        std::lock_guard<std::mutex> hold(mutex_);
        if (halt_ || next_ >= todo_.size()) return;
        k = todo_[next_++];
      }
      TClaim claim;
      const std::string name = folder_ + "/" + SegmentName(k);
      // Another run's, or made by one meanwhile.
      if (!claim.Take(folder_, k) || SegmentSpan(name) > 0) continue;
      unlink(name.c_str());  // named, but no picture: made again
      if (!Encode(worker, k, name)) return;
    }
  }

  // False once the pass must end (a failure, a stop).
  bool Encode(int worker, int k, const std::string& name) {
    // Where the job's own start puts it in the source.
    const double start = cuts_.offset + k * cuts_.segment;
    TInputSource input = source_;
    TEncodeJob picture = picture_;
    // An output that starts past the input's start (a title's first
    // picture) has its segments cut from there.
    const double first = input.output_start.empty() ? 0 : std::atof(input.output_start.c_str());
    input.output_start.clear();
    if (start > 0) {
      // Film is read from a cycle earlier, and half a picture before it.
      const double read = cuts_.cycle > 0 ? start - cuts_.cycle * (1 + 0.5 / kCycleIn) : start;
      input.options.insert(input.options.end(), {"-ss", SeekSeconds(first + read)});
      input.video_map = AtSourceTime(input.video_map, start);
      OverlayFromEarlier(input, start, first);
      if (cuts_.cycle > 0) {
        for (TOption& o : picture.options)
          if (o.name == "-vf" || o.name == "-filter:v") DropLeadIn(o.value);
        for (std::string& arg : input.video_map) DropLeadIn(arg);
      }
    } else if (first > 0) {
      input.options.insert(input.options.end(), {"-ss", SeekSeconds(first)});
    }
    input.audio_map.clear();
    input.subtitle_map.clear();
    input.output_options.clear();
    if (cuts_.pictures > 0 && k + 1 < cuts_.count) {
      picture.options.push_back({"-frames:v", std::to_string(cuts_.pictures), true});
    } else if (const double length = Length(k); length > 0) {
      picture.options.push_back({"-t", Seconds(length), true});
    }
    TOutputTarget piece;
    piece.temp = name.substr(0, name.size() - 4) + ".part.mkv";
    TProgressView view;
    view.tell = [this, worker](long long frame, long long us, std::string_view bitrate) {
      Tell(worker, frame, us, bitrate);
    };
    const auto failed = [](const TRunResult& run) {
      return run.stopped || StopSignal() != 0 || run.start_error != 0 || run.status != 0;
    };
    if (cuts_.two_pass) {
      // The segment's own two passes, with a log of its own: each holds
      // the job's bitrate, and so does the whole. Either pass is told as
      // half the segment's time.
      const std::string log = name.substr(0, name.size() - 4) + ".pass";
      TEncodeJob first = picture;
      first.options.insert(
          first.options.end(),
          {{"-pass", "1", true}, {"-passlogfile", log, true}, {"-f", "null", true}});
      TOutputTarget nowhere;
      nowhere.temp = "/dev/null";
      long long first_frames = 0, first_us = 0;
      view.tell = [&, worker](long long frame, long long us, std::string_view bitrate) {
        first_frames = frame;
        first_us = std::max(0LL, us);
        Tell(worker, frame / 2, first_us / 2, bitrate);
      };
      if (const TRunResult run = RunPlain(first, input, nowhere, view); failed(run)) {
        Fail(run);
        return false;
      }
      picture.options.insert(picture.options.end(),
                             {{"-pass", "2", true}, {"-passlogfile", log, true}});
      view.tell = [&, worker](long long frame, long long us, std::string_view bitrate) {
        Tell(worker, (first_frames + frame) / 2, (first_us + std::max(0LL, us)) / 2, bitrate);
      };
    }
    const TRunResult run = RunPlain(picture, input, piece, view);
    if (failed(run)) {
      unlink(piece.temp.c_str());
      Fail(run);
      return false;
    }
    // Named whole only once its bytes are on the disk: a power cut leaves
    // a whole segment or none.
    if (!SyncPath(piece.temp) || rename(piece.temp.c_str(), name.c_str()) != 0) {
      PrintError("cannot write in the segment folder: " + std::string(strerror(errno)));
      Fail({1});
      return false;
    }
    if (SegmentSpan(name) <= 0) {
      PrintError("segment " + std::to_string(k + 1) + " holds no picture");
      Fail({1});
      return false;
    }
    std::lock_guard<std::mutex> hold(mutex_);
    done_us_ += std::max(0LL, run.reached_us);
    done_frames_ += running_[static_cast<size_t>(worker)].frame;
    running_[static_cast<size_t>(worker)] = {};
    return true;
  }

  const TEncodeJob& picture_;
  const TInputSource& source_;
  const std::string folder_;
  const TCuts cuts_;
  std::mutex mutex_;
  std::vector<int> todo_;
  size_t next_ = 0;
  bool halt_ = false;
  bool failed_ = false;
  TRunResult result_;
  long long done_us_ = 0;
  long long done_frames_ = 0;
  long long told_us_ = 0;  // never told less than before
  std::vector<TRunning> running_;
};

// The segments that are whole, by index (a picture time) or not (0).
std::vector<double> WholeSpans(const std::string& folder, int count) {
  std::vector<double> spans(static_cast<size_t>(count), 0);
  for (int k = 0; k < count; ++k)
    spans[k] = std::max(0.0, SegmentSpan(folder + "/" + SegmentName(k)));
  return spans;
}

// The missing segments that no run holds (a claim taken and let go).
std::vector<int> Unclaimed(const std::string& folder, const std::vector<double>& spans) {
  std::vector<int> free;
  for (int k = 0; k < static_cast<int>(spans.size()); ++k) {
    if (spans[k] > 0) continue;
    TClaim claim;
    if (claim.Take(folder, k)) free.push_back(k);
  }
  return free;
}

}  // namespace

TRunResult RunSegmented(const TEncodeJob& job, const TInputSource& given, const TOutputTarget& out,
                        const std::string& key, double seconds, TJoinedSegments& joined_segments) {
  TInputSource source = given;
  TCuts cuts;
  cuts.segment = SegmentSeconds();
  if (job.film_restored) {
    // Film's segments are of whole cycles.
    cuts.cycle = kCycleIn * static_cast<double>(job.source_rate.den) /
                 static_cast<double>(job.source_rate.num);
    const long cycles = std::max(1L, std::lround(cuts.segment / cuts.cycle));
    cuts.segment = static_cast<double>(cycles) * cuts.cycle;
    cuts.pictures = static_cast<int>(cycles) * kCycleOut;
  } else if (const TRate rate = PictureRate(job); rate.Known() && SteadySteps(job)) {
    // On a steady rate's steps a segment whose time falls between two
    // steps would gain a picture at its end: it is whole pictures, counted.
    cuts.pictures = OnWholeSteps(cuts.segment, rate);
  } else if (const TRate rate = JobRate(job); rate.Known()) {
    // The job's rate times the pictures on its steps, counted from the
    // piece's start: a piece that starts on a step rounds each picture
    // where one run does, and keeps those one run keeps before its end.
    OnWholeSteps(cuts.segment, rate);
  }
  const double segment = cuts.segment;
  TSegmentFolder folder;
  TRunResult result;
  const bool shared = names::SharedSegments() && !key.empty();
  // What the looks decided from the source (a crop, a deinterlacer) is in
  // the picture's filters, not in the job's key, and a look cut short (a
  // busy machine) may decide otherwise: a run whose pictures would differ
  // keeps no segment of another. Runs that share a film go by its key.
  std::vector<std::string> recipe = source.video_map;
  for (const TOption& o : job.options) recipe.insert(recipe.end(), {o.name, o.value});
  const std::string own_key = key.empty() ? key : key + "-" + names::TextsKey(recipe);
  const bool claimed =
      shared ? folder.ClaimShared(job.output, key, segment)
             : folder.Claim(job.output, own_key, segment, job.no_resume || key.empty());
  if (!claimed) {
    PrintError("cannot make the segment folder beside the output: " + std::string(strerror(errno)));
    result.status = 1;
    return result;
  }
  // Segment k holds the pictures of output times [k, k + 1) segment lengths,
  // the last one the rest: one ffmpeg run each, an exact seek to its start
  // and a limit at its end, so that every run cuts at the same pictures
  // whatever the source's time stamps, and a killed run costs one segment
  // a worker.
  const int count = std::max(2, static_cast<int>(std::floor(seconds / segment + 1e-9)));
  cuts.count = count;
  folder.Tidy(count);
  // The part of the source the job asks for: every segment is cut from it,
  // and the sound, chapters and subtitles of the join start where it does.
  const TOutputRange range = OutputRange(job);
  const double offset = range.start.empty() ? 0 : std::max(0.0, DurationSeconds(range.start));
  const double limit = range.length.empty() ? -1 : DurationSeconds(range.length);
  cuts.offset = offset;
  cuts.limit = limit;
  cuts.two_pass = PassOf(job) == "2";
  std::vector<double> spans = WholeSpans(folder.Path(), count);
  const int whole =
      static_cast<int>(std::count_if(spans.begin(), spans.end(), [](double s) { return s > 0; }));
  if (whole > 0 && whole < count) {
    const int first = static_cast<int>(std::find(spans.begin(), spans.end(), 0.0) - spans.begin());
    PrintLine("Resuming after " + std::to_string(whole) + " whole segments of " +
              std::to_string(count) + ", at " + std::to_string(std::lround(first * segment)) +
              " s");
  }

  TEncodeJob picture = job;
  picture.options.clear();
  for (const TOption& o : job.options)
    if (!IsMuxOption(o.name) && !IsAudioOption(o) && o.name != "-ss" && o.name != "-to" &&
        o.name != "-pass" && o.name != "-passlogfile")
      picture.options.push_back(o);
  const auto add = [&picture](const std::string& name, const std::string& value) {
    picture.options.push_back({name, value, true});
  };
  const bool timed = std::any_of(job.options.begin(), job.options.end(), [](const TOption& o) {
    return o.name.starts_with("-fps_mode") || o.name == "-vsync";
  });
  if (const std::string mode = FpsModeOf(job); !timed && !mode.empty()) add("-fps_mode:v", mode);
  for (const char* flag : {"-an", "-sn", "-dn"}) picture.options.push_back({flag, "", false});
  add("-map_metadata", "-1");
  add("-map_chapters", "-1");
  add("-f", "matroska");

  // A run that comes as another has just joined the segments (the folder
  // is new again) finds the output that it named.
  if (const std::optional<std::string> made =
          folder.Shared() && !job.record_key.empty()
              ? names::FinishedOutputOf(job.output, job.record_key)
              : std::nullopt) {
    PrintLine("Another run of the job has joined its segments into " + *made);
    folder.DropIfMade();
    result.status = names::kExitSegmentsLeftToOthers;
    return result;
  }
  // A fed title: its copy in the folder is the source from here on.
  if (source.stage) {
    const std::string error = source.stage(folder.Path(), source);
    if (StopSignal() != 0) {
      if (ParentGone()) folder.Keep();
      result.stopped = true;
      return result;
    }
    if (!error.empty()) {
      PrintError(error);
      result.status = 1;
      return result;
    }
  }
  TPicturePass pass(picture, source, folder.Path(), cuts);
  // Again while segments that another run held come free (it died).
  for (std::vector<int> todo = Unclaimed(folder.Path(), spans); !todo.empty();
       todo = Unclaimed(folder.Path(), spans)) {
    long long done_us = 0;
    for (const double span : spans) done_us += Microseconds(span);
    pass.Plan(todo, done_us);
    const TRunResult run = pass.Run(job.segment_workers);
    if (run.stopped || StopSignal() != 0) {
      // The program that ran the job ended without a Stop: its next run
      // of the job goes on from here.
      if (ParentGone()) folder.Keep();
      return run;
    }
    if (run.start_error != 0 || run.status != 0) return run;
    spans = WholeSpans(folder.Path(), count);
  }
  if (std::find(spans.begin(), spans.end(), 0.0) != spans.end()) {
    if (folder.Shared()) {
      PrintLine(
          "The other runs of the job are making its last segments; the last to end joins them");
      result.status = names::kExitSegmentsLeftToOthers;
      return result;
    }
    PrintError("the picture pass left a segment unmade");
    result.status = 1;
    return result;
  }
  // Exactly one of the runs that share the segments joins them.
  const int join_lock = folder.Shared() ? open((folder.Path() + "/join").c_str(),
                                               O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600)
                                        : -1;
  if (folder.Shared() && (join_lock < 0 || flock(join_lock, LOCK_EX | LOCK_NB) != 0)) {
    if (join_lock >= 0) close(join_lock);
    PrintLine("Another run of the job is joining its segments");
    result.status = names::kExitSegmentsLeftToOthers;
    return result;
  }
  long long picture_us = 0;
  for (const double span : spans) picture_us += Microseconds(span);

  // The joining pass: the picture copied from the segments, the rest as one run makes it.
  const std::string list = folder.Path() + "/join.ffconcat";
  if (!WriteJoinList(list, spans)) {
    PrintError("cannot write in the segment folder: " + std::string(strerror(errno)));
    if (join_lock >= 0) close(join_lock);
    result.status = 1;
    return result;
  }
  TEncodeJob joined = job;
  joined.options.clear();
  for (const TOption& o : job.options)
    if ((IsMuxOption(o.name) && o.name != "-t") || IsAudioOption(o) || o.name == "-aspect")
      joined.options.push_back(o);
  if (limit >= 0) joined.options.push_back({"-t", Seconds(limit), true});
  joined.options.push_back({"-c:v", "copy", true});
  TInputSource input = source;
  // The source's start, moved as one run moves it: its chapters with it.
  if (offset > 0) input.options.insert(input.options.end(), {"-ss", Seconds(offset)});
  const auto inputs = 1 + std::count(input.extra_inputs.begin(), input.extra_inputs.end(), "-i");
  FromOutputStart(input, joined);
  input.extra_inputs.insert(input.extra_inputs.end(),
                            {"-f", "concat", "-safe", "0", "-i", "file:" + list});
  input.video_map = {"-map", std::to_string(inputs) + ":v:0"};
  TProgressView view;
  view.hold_us = picture_us;
  TRunResult run = RunPlain(joined, input, out, view);
  if ((run.stopped || StopSignal() != 0) && ParentGone()) folder.Keep();
  // The shared segments go once the output is named (the join lock is
  // held until then): a run that comes meanwhile finds the join under way.
  if (join_lock >= 0) joined_segments.Hold(folder.Path(), join_lock);
  return run;
}

TJoinedSegments::~TJoinedSegments() {
  if (done_ && !folder_.empty()) RemoveFolder(folder_);
  if (lock_ >= 0) close(lock_);
}

void TJoinedSegments::Hold(const std::string& folder, int lock) {
  folder_ = folder;
  lock_ = lock;
}

void RemoveOldSegments(const std::string& output) {
  for (TFound& f : GoneFolders(output, true)) {
    if (f.age >= kKeepSeconds) RemoveFolder(f.path);
    close(f.lock);
  }
  // Shared folders of jobs that no run has added to for a week: given up.
  const names::TOutputName name = names::SplitOutputName(output);
  const std::string folder = name.dir.empty() ? "./" : name.dir;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  while (const dirent* entry = readdir(dir)) {
    const std::string file = entry->d_name;
    const size_t key_at = file.size() - kFolderSuffix.size() - 17;
    if (!file.starts_with(".") || !file.ends_with(kFolderSuffix) ||
        file.size() < kFolderSuffix.size() + 19 || file[key_at] != '.' ||
        file.find_first_not_of("0123456789abcdef", key_at + 1) !=
            file.size() - kFolderSuffix.size())
      continue;
    struct stat st;
    const std::string path = folder + file;
    if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() &&
        std::time(nullptr) - st.st_mtime >= kKeepSeconds)
      RemoveFolder(path);
  }
  closedir(dir);
}

}  // namespace encoder
