// Segments, as built here:
// - The picture alone is encoded in pieces of SegmentSeconds() of output
//   time, one ffmpeg run each: an exact seek to k lengths and a limit of one
//   length (the last piece takes the rest), so that every run, first or
//   resumed, cuts at the same pictures whatever the source's time stamps.
//   Each piece is a Matroska file (any codec, no edit lists), written as
//   "NNNNN.part.mkv", synced and renamed "NNNNN.mkv" once whole.
// - The pieces live in a hidden folder beside the temporary output, named
//   from the same mark plus ".seg" (".stem.part-HOST-PID.ext.seg/"), with a
//   "lock" file whose flock the run holds and a "manifest" (job key, piece
//   length) replaced whole (write, fsync, rename).
// - A run that finds a folder of this output whose lock is free and whose
//   run is gone takes it over when its key is this job's (rename to its own
//   mark) and keeps the named pieces that open as pictures; it encodes from
//   the first missing one. Any other such folder goes: another key, a
//   -noresume run, a week old.
// - Sound, subtitles, chapters and metadata are never cut: the last pass
//   reads them whole from the source, in one run, beside the joined picture
//   (concat demuxer with each piece's own length, copied), so nothing jumps
//   or clicks at a join and the output holds what one run would.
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
#include <optional>

#include "child_process.h"
#include "completeness.h"
#include "console.h"
#include "libav.h"
#include "names/host_mark.h"
#include "names/job_key.h"
#include "names/temporary_name.h"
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

std::string SegmentName(int index) {
  char name[16];
  std::snprintf(name, sizeof name, "%05d.mkv", index);
  return name;
}

// A zombie (killed, its parent gone and nobody reaping) writes no more.
bool ProcessLives(long pid) {
  if (kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM) return false;
  FILE* stat = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "re");
  if (!stat) return true;
  char state = 0;
  const bool read = std::fscanf(stat, "%*d (%*[^)]) %c", &state) == 1;
  std::fclose(stat);
  return !read || state != 'Z';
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
  const std::string fresh = folder + "/manifest.new";
  const int fd = open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool written =
      write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && fsync(fd) == 0;
  close(fd);
  if (!written || rename(fresh.c_str(), (folder + "/manifest").c_str()) != 0) return false;
  if (const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return true;
}

// The picture time a segment file holds, in seconds; negative when it does
// not open as a picture.
double SegmentSpan(const std::string& path) {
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
  if (local && (mark.pid == getpid() || ProcessLives(mark.pid))) return -1;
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

// This run's segment folder: made afresh, or an interrupted run's taken over.
class TSegmentFolder {
 public:
  ~TSegmentFolder() {
    if (!path_.empty() && !keep_) RemoveFolder(path_);
    if (lock_ >= 0) close(lock_);
  }

  // Left for the next run of the job, as a killed run would leave it.
  void Keep() { keep_ = true; }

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

  // The whole segments from the first on, each with its picture time
  // (a segment is named only once it was written whole); the others go.
  std::vector<double> WholeSegments() {
    std::vector<double> spans;
    for (;;) {
      const double span = SegmentSpan(path_ + "/" + SegmentName(static_cast<int>(spans.size())));
      if (span <= 0) break;
      spans.push_back(span);
    }
    if (DIR* dir = opendir(path_.c_str())) {
      while (const dirent* entry = readdir(dir)) {
        const std::string file = entry->d_name;
        int index = 0;
        if (file.ends_with(".mkv") && std::sscanf(file.c_str(), "%5d", &index) == 1 &&
            (index >= static_cast<int>(spans.size()) || file.size() != 9))
          unlink((path_ + "/" + file).c_str());
      }
      closedir(dir);
    }
    return spans;
  }

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  int lock_ = -1;
  bool keep_ = false;
  TManifest manifest_;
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
  if (const char* text = std::getenv("FRAMEPRESS_SEGMENT_SECONDS"); text && *text) {
    char* end = nullptr;
    const double seconds = std::strtod(text, &end);
    if (*end == '\0' && seconds >= 0.5) return seconds;
  }
  return kSegmentSeconds;
}

bool EncodesInSegments(const TEncodeJob& job, const TInputSource& source, double seconds) {
  if (source.feed || job.no_video || !WantsVideo(job) || job.film_restored) return false;
  if (!source.output_start.empty() || !source.extra_inputs.empty()) return false;
  if (seconds < 2 * SegmentSeconds()) return false;
  // The picture must be re-encoded from a stream of the file, with no
  // subtitle burnt in (its times would move with the seek).
  if (source.video_map.empty()) return false;
  for (const std::string& arg : source.video_map)
    if (arg == "-c:v" || arg.find("subtitles=") != std::string::npos ||
        arg.find("overlay") != std::string::npos)
      return false;
  for (const TOption& o : job.options) {
    if (o.name == "-ss" || o.name == "-to" || o.name == "-target" || o.name == "-pass" ||
        o.name == "-fs" || o.name == "-vframes" || o.name == "-frames:v")
      return false;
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

TRunResult RunSegmented(const TEncodeJob& job, const TInputSource& source, const TOutputTarget& out,
                        const std::string& key, double seconds) {
  const double segment = SegmentSeconds();
  TSegmentFolder folder;
  TRunResult result;
  if (!folder.Claim(job.output, key, segment, job.no_resume || key.empty())) {
    PrintError("cannot make the segment folder beside the output: " + std::string(strerror(errno)));
    result.status = 1;
    return result;
  }
  std::vector<double> spans = folder.WholeSegments();
  // Segment k holds the pictures of output times [k, k + 1) segment lengths,
  // the last one the rest: one ffmpeg run each, an exact seek to its start
  // and a limit at its end, so that every run cuts at the same pictures
  // whatever the source's time stamps, and a killed run costs one segment.
  const int count = std::max(2, static_cast<int>(std::floor(seconds / segment + 1e-9)));
  double limit = -1;
  if (!job.duration_limit.empty()) limit = DurationSeconds(job.duration_limit);
  if (!spans.empty() && static_cast<int>(spans.size()) < count)
    PrintLine("Resuming after " + std::to_string(spans.size()) + " whole segments of " +
              std::to_string(count) + ", at " +
              std::to_string(std::lround(spans.size() * segment)) + " s");
  long long picture_us = Microseconds(static_cast<double>(spans.size()) * segment);
  TEncodeJob picture = job;
  picture.options.clear();
  for (const TOption& o : job.options)
    if (!IsMuxOption(o.name) && !IsAudioOption(o)) picture.options.push_back(o);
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
  const size_t fixed = picture.options.size();
  for (int k = static_cast<int>(spans.size()); k < count; ++k) {
    const double start = k * segment;
    TInputSource input = source;
    if (k > 0) input.options.insert(input.options.end(), {"-ss", Seconds(start)});
    input.audio_map.clear();
    input.subtitle_map.clear();
    input.output_options.clear();
    picture.options.resize(fixed);
    double length = k + 1 < count ? segment : -1;
    if (limit > 0) length = length > 0 ? std::min(length, limit - start) : limit - start;
    if (length > 0) add("-t", Seconds(length));
    const std::string name = folder.Path() + "/" + SegmentName(k);
    TOutputTarget piece;
    piece.temp = name.substr(0, name.size() - 4) + ".part.mkv";
    TProgressView view;
    view.shift_us = Microseconds(start);
    TRunResult run = RunPlain(picture, input, piece, view);
    if (run.stopped || StopSignal() != 0) {
      // The program that ran the job ended without a Stop: its next run
      // of the job goes on from here.
      if (ParentGone()) folder.Keep();
      unlink(piece.temp.c_str());
      return run;
    }
    if (run.start_error != 0 || run.status != 0) return run;
    picture_us = view.shift_us + run.reached_us;
    // Named whole only once its bytes are on the disk: a power cut leaves
    // a whole segment or none.
    const int fd = open(piece.temp.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    const bool synced = fd >= 0 && fsync(fd) == 0;
    if (fd >= 0) close(fd);
    if (!synced || rename(piece.temp.c_str(), name.c_str()) != 0) {
      PrintError("cannot write in the segment folder: " + std::string(strerror(errno)));
      result.status = 1;
      return result;
    }
    const double span = SegmentSpan(name);
    if (span <= 0) {
      PrintError("segment " + std::to_string(k + 1) + " holds no picture");
      result.status = 1;
      return result;
    }
    spans.push_back(span);
  }
  if (spans.empty()) {
    PrintError("the picture pass left no segment");
    result.status = 1;
    return result;
  }

  // The joining pass: the picture copied from the segments, the rest as one run makes it.
  const std::string list = folder.Path() + "/join.ffconcat";
  if (!WriteJoinList(list, spans)) {
    PrintError("cannot write in the segment folder: " + std::string(strerror(errno)));
    result.status = 1;
    return result;
  }
  TEncodeJob joined = job;
  joined.options.clear();
  for (const TOption& o : job.options)
    if (IsMuxOption(o.name) || IsAudioOption(o) || o.name == "-aspect") joined.options.push_back(o);
  joined.options.push_back({"-c:v", "copy", true});
  TInputSource input = source;
  const auto inputs = 1 + std::count(input.extra_inputs.begin(), input.extra_inputs.end(), "-i");
  input.extra_inputs.insert(input.extra_inputs.end(),
                            {"-f", "concat", "-safe", "0", "-i", "file:" + list});
  input.video_map = {"-map", std::to_string(inputs) + ":v:0"};
  TProgressView view;
  view.hold_us = picture_us;
  TRunResult run = RunPlain(joined, input, out, view);
  if ((run.stopped || StopSignal() != 0) && ParentGone()) folder.Keep();
  return run;
}

void RemoveOldSegments(const std::string& output) {
  for (TFound& f : GoneFolders(output, true)) {
    if (f.age >= kKeepSeconds) RemoveFolder(f.path);
    close(f.lock);
  }
}

}  // namespace encoder
