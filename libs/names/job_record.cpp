/*
 * Keeps and checks the record tying a finished output to its job key. RecordOn builds "KEY SIZE
 * TIME" from the open file's stat and stores it as an extended attribute, or else in the hidden
 * record file, written under a temporary name and renamed. HoldsJob reads the attribute, or else
 * that file, and compares it with the text built from the file's current stat. FinishedOutputOf
 * lists the names the planned output could have had and returns the lowest-numbered one that holds
 * the job.
 */
#include "names/job_record.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <map>

#include "names/temporary_name.h"

namespace names {

namespace {

constexpr char kAttribute[] = "user.framepress.job";
constexpr char kRecordPrefix[] = ".framepress-job-";
// ReadRecordFile reads at most this many bytes; a longer file is cut there, so its name line fails
// to match.
constexpr size_t kMaxRecord = 4096 + 256;

// "KEY SIZE SECONDS.NANOSECONDS": what makes the file the job's output.
std::string RecordText(const std::string& key, const struct stat& st) {
  char facts[64];
  // %09ld pads the nanoseconds, so 5 ns is written .000000005 and a record built later from the
  // same stat compares equal as text.
  std::snprintf(facts, sizeof facts, " %lld %lld.%09ld", static_cast<long long>(st.st_size),
                static_cast<long long>(st.st_mtim.tv_sec), st.st_mtim.tv_nsec);
  return key + facts;
}

std::string RecordFileOf(const TOutputName& name) {
  const std::string file = name.stem + name.ext;
  // Naming the record file by a hash of the file name gives a fixed-size name for any output; the
  // name line inside tells a collision apart.
  uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (const unsigned char c : file) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return (name.dir.empty() ? "./" : name.dir) + kRecordPrefix + text;
}

bool WriteAll(int fd, const std::string& text) {
  for (size_t done = 0; done < text.size();) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// The record file's text: the record line, then the output's file name.
bool WriteRecordFile(const TOutputName& name, const std::string& record) {
  const std::string path = RecordFileOf(name);
  // The pid keeps two processes that record the same output from sharing one temporary; O_EXCL
  // makes an existing temporary fail the write.
  const std::string temporary = path + ".tmp-" + std::to_string(getpid());
  const int fd =
      open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  // The text is flushed with fsync before the rename can put it under the record's name.
  const bool written = WriteAll(fd, record + "\n" + name.stem + name.ext + "\n") && fsync(fd) == 0;
  close(fd);
  if (written && rename(temporary.c_str(), path.c_str()) == 0) return true;
  // On any failure the temporary is removed, and the previous record file, if any, stays in place.
  unlink(temporary.c_str());
  return false;
}

std::optional<std::string> ReadRecordFile(const TOutputName& name) {
  const int fd = open(RecordFileOf(name).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text(kMaxRecord, '\0');
  size_t got = 0;
  for (ssize_t n; got < text.size() && (n = read(fd, text.data() + got, text.size() - got)) > 0;)
    got += static_cast<size_t>(n);
  close(fd);
  text.resize(got);
  const size_t end = text.find('\n');
  // Another name of the same hash is another file's record.
  if (end == std::string::npos || text.substr(end + 1) != name.stem + name.ext + "\n")
    return std::nullopt;
  return text.substr(0, end);
}

std::optional<std::string> ReadRecord(int fd, const TOutputName& name) {
  char value[256];
  // Only a non-empty attribute counts; a missing one, a file system without attributes or a value
  // longer than the buffer sends the lookup to the hidden file.
  const ssize_t n = fgetxattr(fd, kAttribute, value, sizeof value);
  if (n > 0) return std::string(value, static_cast<size_t>(n));
  return ReadRecordFile(name);
}

bool IsDigits(const std::string& text) {
  // A leading zero is refused, so "film_07" is no numbered name of "film".
  return !text.empty() && text[0] != '0' &&
         text.find_first_not_of("0123456789") == std::string::npos;
}

// N of "stem_N" when stem ends in one, else 0.
long NumberOf(const std::string& stem, std::string* before = nullptr) {
  const size_t mark = stem.rfind('_');
  // The "_" cannot be first ("_5" has no stem), and at most six digits may follow it: "film_12"
  // gives 12, with before "film".
  if (mark == std::string::npos || mark == 0 || stem.size() - mark > 7) return 0;
  const std::string digits = stem.substr(mark + 1);
  if (!IsDigits(digits)) return 0;
  if (before) *before = stem.substr(0, mark);
  return std::stol(digits);
}

}  // namespace

namespace {

// attribute false: the hidden file alone.
bool RecordOn(int fd, const std::string& output, const std::string& key, bool attribute) {
  struct stat st;
  if (key.empty() || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const std::string record = RecordText(key, st);
  // The attribute is tried first; only when it fails, or attribute is false, is the hidden file
  // written.
  return (attribute && fsetxattr(fd, kAttribute, record.data(), record.size(), 0) == 0) ||
         WriteRecordFile(SplitOutputName(output), record);
}

bool Record(const std::string& output, const std::string& key, bool attribute) {
  if (key.empty()) return false;
  const int fd = open(output.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  const bool recorded = RecordOn(fd, output, key, attribute);
  close(fd);
  return recorded;
}

}  // namespace

bool RecordJobOnFile(int fd, const std::string& output, const std::string& key) {
  return RecordOn(fd, output, key, true);
}

bool RecordJob(const std::string& output, const std::string& key) {
  return Record(output, key, true);
}

bool RecordJobBeside(const std::string& output, const std::string& key) {
  return Record(output, key, false);
}

bool HoldsJob(const std::string& output, const std::string& key) {
  if (key.empty()) return false;
  const int fd = open(output.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool holds = false;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    const std::optional<std::string> record = ReadRecord(fd, SplitOutputName(output));
    holds = record && *record == RecordText(key, st);
  }
  close(fd);
  return holds;
}

std::optional<std::string> FinishedOutputOf(const std::string& planned, const std::string& key) {
  if (key.empty()) return std::nullopt;
  const TOutputName name = SplitOutputName(planned);
  // The stems that a number was given to: the planned one, and the one it
  // was numbered from when it is numbered itself.
  std::string unnumbered;
  // Planned "film_3.mkv" gives unnumbered "film", so "film.mkv" and other "film_N.mkv" are
  // candidates too.
  const bool numbered = NumberOf(name.stem, &unnumbered) > 0;
  const size_t name_max = NameMax(name.dir);
  const auto numbered_from = [&](const std::string& stem) {
    if (stem == name.stem || (numbered && stem == unnumbered)) return true;
    // A number that would make the name too long took the stem's last
    // characters.
    const size_t size = stem.size() + name.ext.size() + 8;
    // With ext ".mkv" and name_max 255, a stem of 243 bytes or more counts when it begins the
    // planned or unnumbered stem.
    return size >= name_max &&
           (name.stem.rfind(stem, 0) == 0 || (numbered && unnumbered.rfind(stem, 0) == 0));
  };
  // A multimap keeps names of equal number apart and yields them lowest number first.
  std::multimap<long, std::string> candidates;  // by number; the unnumbered name is 0
  DIR* dir = opendir(name.dir.empty() ? "." : name.dir.c_str());
  if (!dir) return std::nullopt;
  while (const dirent* entry = readdir(dir)) {
    const std::string file = entry->d_name;
    if (file.size() <= name.ext.size() ||
        file.compare(file.size() - name.ext.size(), name.ext.size(), name.ext) != 0)
      continue;
    const std::string stem = file.substr(0, file.size() - name.ext.size());
    std::string before;
    const long n = NumberOf(stem, &before);
    // The planned stem keeps its own number (0 when it has none) and the unnumbered stem takes 0,
    // so both are tried before higher numbers.
    if (stem == name.stem || (numbered && stem == unnumbered))
      candidates.emplace(stem == unnumbered ? 0 : n, file);
    else if (n > 0 && numbered_from(before))
      candidates.emplace(n, file);
  }
  closedir(dir);
  for (const auto& [n, file] : candidates)
    if (HoldsJob(name.dir + file, key)) return name.dir + file;
  return std::nullopt;
}

}  // namespace names
