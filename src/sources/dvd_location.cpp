#include "sources/dvd_location.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include "platform/text.h"

namespace fp {

namespace {

namespace fs = std::filesystem;

struct TEntry {
  std::string name;
  bool directory = false;
};

std::vector<TEntry> Entries(const fs::path& folder) {
  std::vector<TEntry> entries;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::error_code kind_error;
    entries.push_back({it->path().filename().string(), it->is_directory(kind_error)});
  }
  std::sort(entries.begin(), entries.end(), [](const TEntry& a, const TEntry& b) {
    if (a.directory != b.directory) return !a.directory;
    return a.name < b.name;
  });
  return entries;
}

bool Search(const fs::path& folder, const std::function<void(const std::string&)>& found,
            const std::function<void()>& between, std::set<fs::path>& visited) {
  // A link back up the tree must not make the search endless.
  std::error_code error;
  const fs::path real = fs::canonical(folder, error);
  if (error || !visited.insert(real).second) return false;
  bool result = false;
  for (const TEntry& entry : Entries(folder)) {
    if (between) between();
    const std::string name = LowerAscii(entry.name);
    if (!entry.directory) {
      if (name == "video_ts.ifo") {
        found((folder / entry.name).string());
        result = true;
      }
    } else if (name == "video_ts" && Search(folder / entry.name, found, between, visited)) {
      return true;
    }
  }
  return result;
}

bool IsOctal(char c) {
  return c >= '0' && c <= '7';
}

bool IsDiscImage(const std::string& path) {
  std::error_code error;
  return LowerAscii(fs::path(path).extension().string()) == ".iso" &&
         fs::is_regular_file(path, error);
}

// The table's escapes: "\040" for a space, and so on.
std::string Unescaped(const std::string& field) {
  std::string text;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() && IsOctal(field[i + 1]) &&
        IsOctal(field[i + 2]) && IsOctal(field[i + 3])) {
      text += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                (field[i + 3] - '0'));
      i += 3;
    } else {
      text += field[i];
    }
  }
  return text;
}

bool Holds(const std::string& mount_point, const std::string& path) {
  if (mount_point == "/") return true;
  return path.compare(0, mount_point.size(), mount_point) == 0 &&
         (path.size() == mount_point.size() || path[mount_point.size()] == '/');
}

}  // namespace

bool SearchDvdFolder(const std::string& folder,
                     const std::function<void(const std::string&)>& found,
                     const std::function<void()>& between) {
  // A disc image is a disc of its own.
  if (IsDiscImage(folder)) {
    found(folder);
    return true;
  }
  std::set<fs::path> visited;
  return Search(fs::path(folder), found, between, visited);
}

TDvdPaths SortDvdPaths(const std::vector<std::string>& paths) {
  TDvdPaths sorted;
  for (const std::string& path : paths) {
    std::error_code error;
    const std::string extension = LowerAscii(fs::path(path).extension().string());
    if (fs::is_directory(path, error) || IsDiscImage(path)) {
      if (sorted.disc.empty())
        sorted.disc = path;
      else
        sorted.others.push_back(path);
    } else if (extension == ".ifo") {
      sorted.ifo_files.push_back(path);
    } else {
      sorted.others.push_back(path);
    }
  }
  return sorted;
}

std::optional<std::string> OpticalMountOf(const std::string& path, const std::string& mount_table) {
  std::error_code error;
  fs::path absolute = fs::weakly_canonical(fs::absolute(path, error), error);
  const std::string where = (error ? fs::path(path) : absolute).string();
  std::istringstream lines(mount_table);
  std::string line, best_point;
  bool best_optical = false;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string device, point, type;
    if (!(fields >> device >> point >> type)) continue;
    point = Unescaped(point);
    // The deepest mount that holds the path is the one it lies on.
    if (!Holds(point, where) || point.size() < best_point.size()) continue;
    best_point = point;
    best_optical = Unescaped(device).rfind("/dev/sr", 0) == 0 || type == "iso9660" || type == "udf";
  }
  if (best_point.empty() || !best_optical) return std::nullopt;
  return best_point;
}

std::string ReadMountTable() {
  std::ifstream file("/proc/self/mounts");
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

void TDVDROMisOPEN::Execute() {
  struct statvfs figures;
  statvfs(root_.c_str(), &figures);
}

bool WaitForDrive(const std::string& root, int timeout_ms, const std::function<bool()>& cancelled) {
  // Owned here, or left to end by itself when the drive never answers: a
  // thread stuck in the kernel cannot be joined.
  auto* wake = new TDVDROMisOPEN(root);
  wake->Start();
  const bool answered =
      PumpEventsUntil([&] { return wake->Finished() || (cancelled && cancelled()); }, timeout_ms) &&
      wake->Finished();
  if (answered) delete wake;
  return answered;
}

}  // namespace fp
