#include "names/temporary_name.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <string>

#include "names/host_mark.h"
#include "names/utf8.h"

namespace names {
namespace {

constexpr std::string_view kPart = ".part-";
constexpr size_t kHostDigits = 8;
constexpr size_t kPidDigits = 10;   // a long pid, written out
constexpr size_t kNumberBytes = 7;  // "_" and the encoder's highest number, 100000

bool IsHex(std::string_view text) {
  return text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

bool IsDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

std::string Tail(std::string_view host, long pid, std::string_view ext) {
  std::string tail(kPart);
  tail += host;
  tail += '-';
  tail += std::to_string(pid);
  tail += ext;
  return tail;
}

// The first line of a small file of /proc; empty when it cannot be read.
std::string ProcLine(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  char text[1024];
  const ssize_t n = read(fd, text, sizeof text - 1);
  close(fd);
  return n > 0 ? std::string(text, static_cast<size_t>(n)) : std::string();
}

// When pid began, in seconds since the epoch; 0 when it cannot be told.
// Zombie: it has ended and waits for its parent (or an init that reaps
// nobody) to collect it.
double ProcessStart(long pid, bool& zombie) {
  const std::string stat = ProcLine("/proc/" + std::to_string(pid) + "/stat");
  const size_t name_end = stat.rfind(')');
  if (name_end == std::string::npos || name_end + 2 >= stat.size()) return 0;
  // After the name: the state (field 3) ... the start time (field 22).
  const char* field = stat.c_str() + name_end + 2;
  zombie = *field == 'Z' || *field == 'X';
  for (int n = 3; n < 22 && *field; ++n) {
    field = std::strchr(field, ' ');
    if (!field) return 0;
    ++field;
  }
  const unsigned long long ticks = std::strtoull(field, nullptr, 10);
  const long per_second = sysconf(_SC_CLK_TCK);
  timespec now, since_boot;
  if (per_second <= 0 || clock_gettime(CLOCK_REALTIME, &now) != 0 ||
      clock_gettime(CLOCK_BOOTTIME, &since_boot) != 0)
    return 0;
  const auto seconds = [](const timespec& t) { return t.tv_sec + t.tv_nsec / 1e9; };
  return seconds(now) - seconds(since_boot) +
         static_cast<double>(ticks) / static_cast<double>(per_second);
}

// Whether the writer of the file open as fd, process pid of this host, may
// still run. Not when pid is a zombie (a task killed outright leaves one
// where nothing reaps it), nor when the process of that pid began after the
// file was last written: the writer began before it made the file, so that
// is a newer process that was handed the pid.
bool WriterLives(long pid, int fd) {
  if (kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM) return false;
  bool zombie = false;
  const double start = ProcessStart(pid, zombie);
  if (zombie) return false;
  struct stat st;
  // Slack for the boot time's whole seconds.
  return start <= 0 || fstat(fd, &st) != 0 || start <= static_cast<double>(st.st_mtime) + 2;
}

constexpr int kLookFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

bool SameFile(int a, int b) {
  struct stat sa, sb;
  return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// Tries the lock of path's file, open as fd; true when it was free (it is
// then ours until fd closes). A look opens for reading, so that watchers
// see no write; NFS lends an exclusive lock to a writer only, so there fd
// becomes the same file opened for writing.
bool TakeLock(int& fd, const std::string& path) {
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
  if (errno != EBADF) return false;
  const int writer = open(path.c_str(), O_WRONLY | kLookFlags);
  if (writer < 0) return false;
  if (!SameFile(fd, writer)) {
    close(writer);
    return false;
  }
  close(fd);
  fd = writer;
  return flock(fd, LOCK_EX | LOCK_NB) == 0;
}

// The state of the run behind mark, with its file (path) open as fd.
TMarkState StateOf(int& fd, const std::string& path, const TMark& mark, long quiet_seconds) {
  const bool local = mark.host == HostMark();
  if (local && mark.pid == getpid()) return TMarkState::Ours;
  if (local && WriterLives(mark.pid, fd)) return TMarkState::Running;
  if (!TakeLock(fd, path)) return TMarkState::Running;
  if (local) return TMarkState::Gone;
  struct stat st;
  if (fstat(fd, &st) != 0) return TMarkState::Running;
  const time_t touched = std::max(st.st_mtime, st.st_ctime);
  return std::time(nullptr) - touched >= quiet_seconds ? TMarkState::Gone : TMarkState::Running;
}

}  // namespace

TOutputName SplitOutputName(std::string_view path) {
  TOutputName name;
  const size_t slash = path.rfind('/');
  name.dir = slash == std::string_view::npos ? "" : std::string(path.substr(0, slash + 1));
  const std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
  size_t dot = file.rfind('.');
  if (dot == std::string_view::npos || dot == 0) dot = file.size();
  name.stem = file.substr(0, dot);
  name.ext = file.substr(dot);
  return name;
}

size_t NameMax(const std::string& folder) {
  const long max = pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
  return max > 0 && static_cast<size_t>(max) < kMaxNameBytes ? static_cast<size_t>(max)
                                                             : kMaxNameBytes;
}

std::string TemporaryNameFor(std::string_view output, std::string_view host, long pid,
                             size_t max_bytes) {
  const TOutputName name = SplitOutputName(output);
  const std::string tail = Tail(host, pid, name.ext);
  const size_t room = max_bytes > 1 + tail.size() ? max_bytes - 1 - tail.size() : 0;
  return (name.dir.empty() ? "./" : name.dir) + "." + std::string(Utf8Prefix(name.stem, room)) +
         tail;
}

std::optional<TMark> ParseMark(std::string_view file) {
  // The mark is the last ".part-": nothing after it (host, pid, an
  // extension without dots) holds another.
  const size_t part = file.rfind(kPart);
  if (file.size() < 2 || file[0] != '.' || part == std::string_view::npos || part < 1)
    return std::nullopt;
  const std::string_view rest = file.substr(part + kPart.size());
  const size_t dash = rest.find('-');
  if (dash != kHostDigits || !IsHex(rest.substr(0, dash))) return std::nullopt;
  const size_t dot = rest.find('.', dash);
  const std::string_view pid =
      rest.substr(dash + 1, dot == std::string_view::npos ? dot : dot - dash - 1);
  if (!IsDigits(pid) || pid.size() > kPidDigits || pid[0] == '0') return std::nullopt;
  const long long number = std::stoll(std::string(pid));
  if (number > std::numeric_limits<pid_t>::max()) return std::nullopt;
  // The writer's extension is all after the file name's last dot.
  const std::string_view ext = dot == std::string_view::npos ? "" : rest.substr(dot);
  if (ext.find('.', 1) != std::string_view::npos) return std::nullopt;
  TMark mark;
  mark.stem = file.substr(1, part - 1);
  mark.host = rest.substr(0, dash);
  mark.pid = static_cast<long>(number);
  mark.ext = ext;
  return mark;
}

bool MarkStandsFor(std::string_view file_name, std::string_view output_name, size_t max_bytes) {
  const std::optional<TMark> mark = ParseMark(file_name);
  if (!mark || output_name.find('/') != std::string_view::npos) return false;
  // The writer's own name for the candidate, less its "./".
  return TemporaryNameFor(output_name, mark->host, mark->pid, max_bytes).substr(2) == file_name;
}

size_t StemRoom(std::string_view ext, size_t name_max) {
  const size_t used = 1 + kPart.size() + kHostDigits + 1 + kPidDigits + ext.size() + kNumberBytes;
  return name_max > used ? name_max - used : 0;
}

std::string FittedOutputName(std::string_view output, size_t name_max) {
  const TOutputName name = SplitOutputName(output);
  const size_t room = StemRoom(name.ext, name_max);
  if (name.stem.size() <= room) return std::string(output);
  return name.dir + std::string(Utf8Prefix(name.stem, room)) + name.ext;
}

TMarkState MarkStateOf(const std::string& path, const TMark& mark, long quiet_seconds) {
  int fd = open(path.c_str(), O_RDONLY | kLookFlags);
  // What cannot be looked at cannot be shown to be gone.
  if (fd < 0) return errno == ENOENT ? TMarkState::Gone : TMarkState::Running;
  const TMarkState state = StateOf(fd, path, mark, quiet_seconds);
  close(fd);
  return state;
}

bool RemoveIfLeftover(const std::string& path, const TMark& mark, long quiet_seconds) {
  int fd = open(path.c_str(), O_RDONLY | kLookFlags);
  if (fd < 0) return false;
  bool removed = false;
  struct stat ours, named;
  if (fstat(fd, &ours) == 0 && S_ISREG(ours.st_mode) && ours.st_uid == getuid() &&
      StateOf(fd, path, mark, quiet_seconds) == TMarkState::Gone &&
      lstat(path.c_str(), &named) == 0 && named.st_dev == ours.st_dev &&
      named.st_ino == ours.st_ino)
    removed = unlink(path.c_str()) == 0;
  close(fd);
  return removed;
}

int ReserveMarkedFile(const std::string& path, int& fd) {
  fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  // Nobody else has the file yet, so the lock is free; a file system
  // without locks leaves the pid and the quiet time to tell.
  flock(fd, LOCK_EX | LOCK_NB);
  return 0;
}

}  // namespace names
