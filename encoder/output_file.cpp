#include "output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace encoder {
namespace {

constexpr size_t kMaxNameBytes = 255;
constexpr int kMaxNumber = 100000;

// rename without replacing: renameat2 where the file system has it, else a
// hard link, else an exclusive placeholder that the rename then replaces.
int MoveNoReplace(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno == EEXIST) return EEXIST;
  if (link(from.c_str(), to.c_str()) == 0) {
    unlink(from.c_str());
    return 0;
  }
  if (errno == EEXIST) return EEXIST;
  int fd = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  close(fd);
  if (rename(from.c_str(), to.c_str()) == 0) return 0;
  int err = errno;
  unlink(to.c_str());
  return err;
}

}  // namespace

TOutputName SplitOutputName(const std::string& path) {
  TOutputName name;
  size_t slash = path.rfind('/');
  name.dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = file.rfind('.');
  // A leading dot makes a hidden name, not an extension.
  if (dot == std::string::npos || dot == 0) dot = file.size();
  name.stem = file.substr(0, dot);
  name.ext = file.substr(dot);
  return name;
}

std::string TemporaryNameFor(const std::string& output, long pid) {
  TOutputName name = SplitOutputName(output);
  std::string tail = ".part-" + std::to_string(pid) + name.ext;
  std::string stem = name.stem;
  if (1 + stem.size() + tail.size() > kMaxNameBytes)
    stem.resize(kMaxNameBytes > 1 + tail.size() ? kMaxNameBytes - 1 - tail.size() : 0);
  // "./" keeps a name that starts with "-" from reading as an option.
  return (name.dir.empty() ? "./" : name.dir) + "." + stem + tail;
}

int ReserveFile(const std::string& path, int& fd) {
  fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  return fd < 0 ? errno : 0;
}

void RemoveLeftovers(const std::string& output) {
  const TOutputName name = SplitOutputName(output);
  DIR* dir = opendir(name.dir.empty() ? "." : name.dir.c_str());
  if (!dir) return;
  const std::string folder = name.dir.empty() ? "./" : name.dir;
  while (const dirent* entry = readdir(dir)) {
    const std::string file = entry->d_name;
    const size_t part = file.rfind(".part-");
    if (part == std::string::npos || file.size() < name.ext.size() ||
        file.compare(file.size() - name.ext.size(), name.ext.size(), name.ext) != 0)
      continue;
    const std::string digits = file.substr(part + 6, file.size() - name.ext.size() - part - 6);
    if (digits.empty() || digits.size() > 9 ||
        digits.find_first_not_of("0123456789") != std::string::npos)
      continue;
    const long pid = std::stol(digits);
    // Only the exact name we would have made, and only when its run is gone.
    if (pid <= 0 || pid == getpid() || folder + file != TemporaryNameFor(output, pid)) continue;
    if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    struct stat st;
    if (lstat((folder + file).c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == getuid())
      unlink((folder + file).c_str());
  }
  closedir(dir);
}

int PublishFile(int fd, const std::string& temp, const std::string& output, std::string& used) {
  struct stat ours, named;
  if (fstat(fd, &ours) != 0) return errno;
  if (lstat(temp.c_str(), &named) != 0) return errno;
  if (ours.st_dev != named.st_dev || ours.st_ino != named.st_ino) return ESTALE;
  TOutputName name = SplitOutputName(output);
  used = output;
  for (int n = 1;; ++n) {
    int err = MoveNoReplace(temp, used);
    if (err != EEXIST) return err;
    if (n > kMaxNumber) return EEXIST;
    used = name.dir + name.stem + "_" + std::to_string(n) + name.ext;
  }
}

}  // namespace encoder
