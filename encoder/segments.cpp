// Segments, as built here:
// - One ffmpeg run encodes the picture alone through the segment muxer:
//   keyframes forced every SegmentSeconds() of output time, each segment a
//   Matroska file "NNNNN.mkv" (any codec, no edit lists) in a hidden folder
//   beside the temporary output, named from the same mark plus ".seg"
//   (".stem.part-HOST-PID.ext.seg/"). The folder holds a "lock" file whose
//   flock the run holds, and a "manifest" (job key, segment length, whether
//   the picture pass ended), always replaced whole (write, fsync, rename).
// - Segment k is whole once segment k+1 exists (the muxer closes one before
//   it opens the next) or the manifest says the pass ended, and it still
//   opens as a picture of some length; the rest is thrown away.
// - A run that finds a folder of this output whose lock is free and whose
//   run is gone takes it over when its key is this job's (rename to its own
//   mark), and seeks the picture pass to where the whole segments end. Any
//   other such folder goes: another key, a --no-resume run, a week old.
// - Sound, subtitles, chapters and metadata are never cut: the last pass
//   reads them whole from the source, in one run, beside the joined picture
//   (concat demuxer with each segment's own length, copied), so nothing
//   jumps or clicks at a join and the output holds what one run would.
// - Stop, a failure and success all remove the folder; only a run that could
//   not clean up leaves it, for the next run of the job.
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
constexpr long kQuietSeconds = 600;          // another host's folder untouched this long is gone
constexpr long kKeepSeconds = 7 * 24 * 3600;  // a resumable folder older than this goes

// The muxer's and the container's options: the joining pass's, not the picture's.
bool IsMuxOption(const std::string& name) {
  static constexpr std::string_view kNames[] = {
      "-f",       "-movflags",   "-brand",     "-default_mode", "-map_chapters", "-shortest",
      "-t",       "-tag:v",      "-c:s",       "-muxdelay",     "-muxpreload",   "-packetsize",
      "-muxrate", "-write_tmcd", "-use_editlist", "-fs"};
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

bool ProcessLives(long pid) {
  return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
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
  bool done = false;
};

std::optional<TManifest> ReadManifest(const std::string& folder) {
  FILE* file = std::fopen((folder + "/manifest").c_str(), "re");
  if (!file) return std::nullopt;
  TManifest manifest;
  char key[64] = "";
  int done = 0;
  const int got = std::fscanf(file, "key %63s\nseconds %lf\ndone %d", key, &manifest.segment_seconds,
                              &done);
  std::fclose(file);
  if (got != 3) return std::nullopt;
  manifest.key = key;
  manifest.done = done != 0;
  return manifest;
}

// Replaced whole, so that a power cut leaves the old manifest or the new.
bool WriteManifest(const std::string& folder, const TManifest& manifest) {
  const std::string text = "key " + manifest.key + "\nseconds " + Seconds(manifest.segment_seconds) +
                           "\ndone " + (manifest.done ? "1" : "0") + "\n";
  const std::string fresh = folder + "/manifest.new";
  const int fd = open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
                       fsync(fd) == 0;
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
    if (!path_.empty()) RemoveFolder(path_);
    if (lock_ >= 0) close(lock_);
  }

  // False when no folder can be made (the caller then runs in one piece).
  bool Claim(const std::string& output, const std::string& key, double segment_seconds,
             bool fresh) {
    const names::TOutputName name = names::SplitOutputName(output);
    const size_t name_max = names::NameMax(name.dir);
    const size_t room = name_max > kFolderSuffix.size() ? name_max - kFolderSuffix.size() : 0;
    const std::string ours =
        names::TemporaryNameFor(output, names::HostMark(), getpid(), room) + std::string(kFolderSuffix);
    manifest_ = {key, segment_seconds, false};
    for (TFound& f : GoneFolders(output, false)) {
      const std::optional<TManifest> m = ReadManifest(f.path);
      const bool same = m && !key.empty() && m->key == key &&
                        std::fabs(m->segment_seconds - segment_seconds) < 1e-6;
      if (same && !fresh && lock_ < 0 && f.age < kKeepSeconds &&
          rename(f.path.c_str(), ours.c_str()) == 0) {
        lock_ = f.lock;
        manifest_.done = m->done;
        continue;
      }
      RemoveFolder(f.path);
      close(f.lock);
    }
    if (lock_ < 0) {
      if (mkdir(ours.c_str(), 0700) != 0) return false;
      lock_ = open((ours + "/lock").c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (lock_ < 0) {
        rmdir(ours.c_str());
        return false;
      }
      flock(lock_, LOCK_EX | LOCK_NB);
    }
    path_ = ours;
    return WriteManifest(path_, manifest_);
  }

  // The whole segments from the first on, each with its picture time; the
  // others are removed.
  std::vector<double> WholeSegments() {
    int last = -1;
    while (access((path_ + "/" + SegmentName(last + 1)).c_str(), F_OK) == 0) ++last;
    // The last one made may be cut short, unless the pass ended.
    const int whole = manifest_.done ? last + 1 : last;
    std::vector<double> spans;
    for (int i = 0; i < whole; ++i) {
      const double span = SegmentSpan(path_ + "/" + SegmentName(i));
      if (span <= 0) break;
      spans.push_back(span);
    }
    if (static_cast<int>(spans.size()) < whole) manifest_.done = false;
    // Anything after the whole ones is made again.
    if (DIR* dir = opendir(path_.c_str())) {
      while (const dirent* entry = readdir(dir)) {
        const std::string file = entry->d_name;
        int index = 0;
        if (file.size() == 9 && file.ends_with(".mkv") &&
            std::sscanf(file.c_str(), "%5d", &index) == 1 && index >= static_cast<int>(spans.size()))
          unlink((path_ + "/" + file).c_str());
      }
      closedir(dir);
    }
    return spans;
  }

  bool MarkDone() {
    manifest_.done = true;
    return WriteManifest(path_, manifest_);
  }
  bool Done() const { return manifest_.done; }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  int lock_ = -1;
  TManifest manifest_;
};

// The segment muxer reads "%" in its pattern as the number's place.
std::string PatternOf(const std::string& folder) {
  std::string escaped;
  for (const char c : folder) {
    if (c == '%') escaped += '%';
    escaped += c;
  }
  return escaped + "/%05d.mkv";
}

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
    if ((o.name == "-c:v" || o.name == "-vcodec" || o.name == "-c") && o.value == "copy") return false;
  }
  return true;
}

std::string ResumeKey(const std::vector<std::string>& args) {
  std::vector<std::string> kept;
  for (const std::string& arg : args)
    if (!arg.empty() && arg != "-noresume") kept.push_back(arg);
  return names::JobKeyOfCommand(kept);
}

TRunResult RunSegmented(const TEncodeJob& job, const TInputSource& source,
                        const TOutputTarget& out, const std::string& key, double seconds) {
  const double segment = SegmentSeconds();
  TSegmentFolder folder;
  TRunResult result;
  if (!folder.Claim(job.output, key, segment, job.no_resume || key.empty())) {
    PrintError("cannot make the segment folder beside the output: " + std::string(strerror(errno)));
    result.status = 1;
    return result;
  }
  std::vector<double> spans = folder.WholeSegments();
  double start = 0;
  for (const double span : spans) start += span;
  long long picture_us = Microseconds(start);

  if (!folder.Done()) {
    if (!spans.empty())
      PrintLine("Resuming after " + std::to_string(spans.size()) + " whole segments, at " +
                Seconds(start).substr(0, Seconds(start).size() - 4) + " s");
    TEncodeJob picture = job;
    picture.options.clear();
    for (const TOption& o : job.options)
      if (!IsMuxOption(o.name) && !IsAudioOption(o)) picture.options.push_back(o);
    TInputSource input = source;
    // A hair before the segment's first picture, so that rounding drops none.
    if (start > 0) input.options.insert(input.options.end(), {"-ss", Seconds(std::max(0.0, start - 0.002))});
    input.audio_map.clear();
    input.subtitle_map.clear();
    input.output_options.clear();
    const auto add = [&picture](const std::string& name, const std::string& value) {
      picture.options.push_back({name, value, true});
    };
    if (!job.duration_limit.empty()) {
      const double limit = DurationSeconds(job.duration_limit);
      if (limit > 0) add("-t", Seconds(std::max(0.0, limit - start)));
    }
    for (const char* flag : {"-an", "-sn", "-dn"}) picture.options.push_back({flag, "", false});
    add("-map_metadata", "-1");
    add("-map_chapters", "-1");
    add("-force_key_frames", "expr:gte(t,n_forced*" + Seconds(segment) + ")");
    add("-f", "segment");
    add("-segment_time", Seconds(segment));
    add("-segment_format", "matroska");
    add("-reset_timestamps", "1");
    add("-segment_start_number", std::to_string(spans.size()));
    TOutputTarget pieces;
    pieces.temp = PatternOf(folder.Path());
    TProgressView view;
    view.shift_us = Microseconds(start);
    TRunResult run = RunPlain(picture, input, pieces, view);
    if (run.stopped || run.start_error != 0 || run.status != 0 || StopSignal() != 0) return run;
    picture_us = view.shift_us + run.reached_us;
    if (!folder.MarkDone()) {
      PrintError("cannot write in the segment folder: " + std::string(strerror(errno)));
      result.status = 1;
      return result;
    }
    spans = folder.WholeSegments();
  }
  if (spans.empty()) {
    PrintError("the picture pass left no segment");
    result.status = 1;
    return result;
  }
  (void)seconds;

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
  return RunPlain(joined, input, out, view);
}

void RemoveOldSegments(const std::string& output) {
  for (TFound& f : GoneFolders(output, true)) {
    if (f.age >= kKeepSeconds) RemoveFolder(f.path);
    close(f.lock);
  }
}

}  // namespace encoder
