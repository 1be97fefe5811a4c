#include "convert/file_job.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include "names/segment_share.h"
#include "names/temporary_name.h"
#include "names/utf8.h"

namespace fp {

namespace {

bool Exists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

std::string Numbered(const std::string& first, const std::string& folder, const std::string& stem,
                     const std::string& extension, const TTakenNames& taken) {
  // Runs that share a film's segments must all plan the one output whose
  // segments they share, whichever of them started writing first; its
  // publishing never replaces a file.
  const TOutputsBeingWritten writing =
      names::SharedSegments() ? TOutputsBeingWritten{} : OutputsBeingWritten(folder);
  const auto free = [&](const std::string& name) {
    return !Exists(name) && !taken.contains(name) && !writing.Contains(name);
  };
  std::string output = first;
  for (int n = 1; !free(output); ++n) output = folder + stem + "_" + std::to_string(n) + extension;
  return output;
}

// stem as long as folder lets an output with extension be: room is left
// for its temporary mark and a number.
std::string FittedStem(const std::string& folder, const std::string& stem,
                       const std::string& extension, bool& shortened) {
  const size_t room = names::StemRoom(extension, names::NameMax(folder));
  if (stem.size() <= room) return stem;
  shortened = true;
  return std::string(names::Utf8Prefix(stem, room));
}

}  // namespace

std::string AbsoluteOutputFolder(const std::string& text, const std::string& home) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  std::string folder = text.substr(first, text.find_last_not_of(" \t") - first + 1);
  if (folder.front() == '/') return folder;
  std::string base = home;
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  if (folder == "~") return base;
  if (folder.rfind("~/", 0) == 0) folder.erase(0, 2);
  return base == "/" ? "/" + folder : base + "/" + folder;
}

std::string WithTrailingSlash(const std::string& folder) {
  if (!folder.empty() && folder.back() == '/') return folder;
  return folder + "/";
}

bool PrepareOutputFolder(const std::string& folder, std::string& reason) {
  if (folder.empty() || folder == "/") {
    reason = "No output folder is set.";
    return false;
  }
  // Made through, such a link would fail as "File exists".
  if (const std::string fault = DanglingLinkFault(folder); !fault.empty()) {
    reason = "The output folder " + folder + " cannot be created: " + fault;
    return false;
  }
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    reason = "The output folder " + folder + " cannot be created: " + error.message();
    return false;
  }
  if (!std::filesystem::is_directory(folder, error)) {
    reason = "The output folder " + folder + " is not a folder.";
    return false;
  }
  if (access(folder.c_str(), W_OK | X_OK) != 0) {
    reason = "The output folder " + folder + " cannot be written: " + std::strerror(errno);
    return false;
  }
  return true;
}

std::string DanglingLinkFault(const std::string& folder) {
  namespace fs = std::filesystem;
  std::string given = folder;
  // "link/" would be looked at through the link.
  while (given.size() > 1 && given.back() == '/') given.pop_back();
  for (fs::path path = given; !path.empty(); path = path.parent_path()) {
    std::error_code error;
    const fs::file_status link = fs::symlink_status(path, error);
    if (link.type() == fs::file_type::not_found) {
      if (path == path.parent_path()) return {};
      continue;
    }
    if (link.type() != fs::file_type::symlink ||
        fs::status(path, error).type() != fs::file_type::not_found)
      return {};
    const std::string target = fs::read_symlink(path, error).string();
    return (path == fs::path(given) ? std::string("it") : path.string()) + " is a link to " +
           target + ", which does not exist";
  }
  return {};
}

bool TOutputsBeingWritten::Contains(const std::string& output) const {
  if (output.size() <= folder.size() || output.compare(0, folder.size(), folder) != 0) return false;
  const std::string name = output.substr(folder.size());
  return std::any_of(marks.begin(), marks.end(), [&](const std::string& mark) {
    return names::MarkStandsFor(mark, name, name_max);
  });
}

TOutputsBeingWritten OutputsBeingWritten(const std::string& folder) {
  TOutputsBeingWritten writing;
  writing.folder = folder;
  writing.name_max = names::NameMax(folder);
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return writing;
  while (const dirent* entry = readdir(dir)) {
    const std::string file = entry->d_name;
    const std::optional<names::TMark> mark = names::ParseMark(file);
    // A run of another machine counts until it is provably gone.
    if (mark && names::MarkStateOf(folder + file, *mark) != names::TMarkState::Gone)
      writing.marks.push_back(file);
  }
  closedir(dir);
  return writing;
}

std::string FileJobOutput(const std::string& folder, const std::string& source_path,
                          const std::string& caption, const std::string& extension,
                          const TTakenNames& taken, bool* shortened) {
  std::string name = std::filesystem::path(source_path).filename().string();
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  bool name_cut = false, caption_cut = false;
  const std::string first = folder + FittedStem(folder, name, extension, name_cut) + extension;
  const std::string stem = FittedStem(folder, caption, extension, caption_cut);
  const std::string output = Numbered(first, folder, stem, extension, taken);
  if (shortened) *shortened = output == first ? name_cut : caption_cut;
  return output;
}

std::string CaptionJobOutput(const std::string& folder, const std::string& caption,
                             const std::string& extension, const TTakenNames& taken,
                             bool* shortened) {
  bool cut = false;
  const std::string stem = FittedStem(folder, names::CaptionStem(caption), extension, cut);
  if (shortened) *shortened = cut;
  return Numbered(folder + stem + extension, folder, stem, extension, taken);
}

}  // namespace fp
