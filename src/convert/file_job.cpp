#include "convert/file_job.h"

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
                     const std::string& extension) {
  std::string output = first;
  for (int n = 1; Exists(output); ++n) output = folder + stem + "_" + std::to_string(n) + extension;
  return output;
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

std::string FileJobOutput(const std::string& folder, const std::string& source_path,
                          const std::string& caption, const std::string& extension) {
  std::string name = std::filesystem::path(source_path).filename().string();
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  return Numbered(folder + name + extension, folder, caption, extension);
}

std::string CaptionJobOutput(const std::string& folder, const std::string& caption,
                             const std::string& extension) {
  const std::string stem = caption.substr(std::min(caption.find_first_not_of(' '), caption.size()));
  return Numbered(folder + stem + extension, folder, stem, extension);
}

}  // namespace fp
