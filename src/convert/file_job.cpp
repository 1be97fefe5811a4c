#include "convert/file_job.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace fp {

namespace {

bool Exists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

std::string Numbered(const std::string& first, const std::string& folder, const std::string& stem,
                     const std::string& extension, const TTakenNames& taken) {
  const TTakenNames writing = OutputsBeingWritten(folder);
  const auto free = [&](const std::string& name) {
    return !Exists(name) && !taken.contains(name) && !writing.contains(name);
  };
  std::string output = first;
  for (int n = 1; !free(output); ++n) output = folder + stem + "_" + std::to_string(n) + extension;
  return output;
}

bool ProcessLives(long pid) {
  return pid > 0 && (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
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

TTakenNames OutputsBeingWritten(const std::string& folder) {
  TTakenNames names;
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return names;
  // ".stem.part-PID.ext" is stem + ext being written by process PID.
  while (const dirent* entry = readdir(dir)) {
    const std::string file = entry->d_name;
    const size_t part = file.rfind(".part-");
    if (file.size() < 2 || file[0] != '.' || part == std::string::npos || part < 2) continue;
    const size_t digits = part + 6;
    const size_t dot = file.find('.', digits);
    const std::string pid = file.substr(digits, dot == std::string::npos ? dot : dot - digits);
    if (pid.empty() || pid.size() > 9 || pid.find_first_not_of("0123456789") != std::string::npos)
      continue;
    if (!ProcessLives(std::stol(pid))) continue;
    names.insert(folder + file.substr(1, part - 1) +
                 (dot == std::string::npos ? std::string() : file.substr(dot)));
  }
  closedir(dir);
  return names;
}

std::string FileJobOutput(const std::string& folder, const std::string& source_path,
                          const std::string& caption, const std::string& extension,
                          const TTakenNames& taken) {
  std::string name = std::filesystem::path(source_path).filename().string();
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  return Numbered(folder + name + extension, folder, caption, extension, taken);
}

std::string CaptionJobOutput(const std::string& folder, const std::string& caption,
                             const std::string& extension, const TTakenNames& taken) {
  const std::string stem = caption.substr(std::min(caption.find_first_not_of(' '), caption.size()));
  return Numbered(folder + stem + extension, folder, stem, extension, taken);
}

}  // namespace fp
