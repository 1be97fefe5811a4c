// Finding a DVD: the disc's VIDEO_TS.IFO in a chosen folder, and waking the
// optical drive that holds the folder before anything reads it.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/tthread.h"

namespace fp {

// Looks in folder for "video_ts.ifo" and in its "video_ts" folder (names in
// any letter case, nothing deeper); a disc image (".iso") is found as it is. found(path) runs for
// each file found, in order: files of a folder before its "video_ts" folder; a "video_ts" folder
// that holds one ends the search of its parent. between() runs before each
// entry. True when anything was found.
bool SearchDvdFolder(const std::string& folder,
                     const std::function<void(const std::string&)>& found,
                     const std::function<void()>& between);

// What paths dropped on the list, or given at start, ask the DVD edition
// for: a disc (a folder or a disc image, as Add DVD takes it), or .ifo files
// (as Add IFO takes them). A disc comes first; other files are not the DVD edition's.
struct TDvdPaths {
  std::string disc;
  std::vector<std::string> ifo_files;
  std::vector<std::string> others;
};
TDvdPaths SortDvdPaths(const std::vector<std::string>& paths);

// The mount point of the optical drive (a /dev/sr* device, or an iso9660
// or udf file system) that holds path, by the mount table in the form of
// /proc/self/mounts; none when path lies on another kind of mount.
std::optional<std::string> OpticalMountOf(const std::string& path, const std::string& mount_table);
// The running system's mount table.
std::string ReadMountTable();

// Wakes a drive by asking its file system for its figures, which makes the
// drive spin up and answer; it has finished when the drive has.
class TDVDROMisOPEN : public TThread {
 public:
  explicit TDVDROMisOPEN(std::string root) : root_(std::move(root)) {}

 protected:
  void Execute() override;

 private:
  const std::string root_;
};

// Wakes the drive at root while the window keeps answering; gives up after
// timeout_ms (a drive that never answers must not hold the window) or when
// cancelled() holds. True when the drive answered.
bool WaitForDrive(const std::string& root, int timeout_ms, const std::function<bool()>& cancelled);

}  // namespace fp
