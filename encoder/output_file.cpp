#include "output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "names/host_mark.h"
#include "names/utf8.h"

namespace encoder {
namespace {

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

std::string TemporaryNameFor(const std::string& output) {
  return names::TemporaryNameFor(output, names::HostMark(), getpid(),
                                 names::NameMax(SplitOutputName(output).dir));
}

int ReserveFile(const std::string& path, int& fd) {
  return names::ReserveMarkedFile(path, fd);
}

bool SyncPath(const std::string& path, int flags) {
  const int fd = open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = fsync(fd) == 0;
  close(fd);
  return synced;
}

void RemoveLeftovers(const std::string& output) {
  const TOutputName name = SplitOutputName(output);
  const std::string folder = name.dir.empty() ? "./" : name.dir;
  const std::string output_name = name.stem + name.ext;
  const size_t name_max = names::NameMax(name.dir);
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  while (const dirent* entry = readdir(dir)) {
    const std::string file = entry->d_name;
    // Only the exact name a run would have made for this output.
    if (!names::MarkStandsFor(file, output_name, name_max)) continue;
    names::RemoveIfLeftover(folder + file, *names::ParseMark(file));
  }
  closedir(dir);
}

int PublishFile(int fd, const std::string& temp, const std::string& output, std::string& used) {
  struct stat ours, named;
  if (fstat(fd, &ours) != 0) return errno;
  if (lstat(temp.c_str(), &named) != 0) return errno;
  if (ours.st_dev != named.st_dev || ours.st_ino != named.st_ino) return ESTALE;
  TOutputName name = SplitOutputName(output);
  const size_t name_max = names::NameMax(name.dir);
  used = output;
  for (int n = 1;; ++n) {
    int err = MoveNoReplace(temp, used);
    if (err != EEXIST) return err;
    if (n > kMaxNumber) return EEXIST;
    // A number that would make the name too long for the folder takes the
    // place of the stem's last characters.
    const std::string number = "_" + std::to_string(n);
    const size_t room =
        name_max > number.size() + name.ext.size() ? name_max - number.size() - name.ext.size() : 0;
    used = name.dir + std::string(names::Utf8Prefix(name.stem, room)) + number + name.ext;
  }
}

}  // namespace encoder
