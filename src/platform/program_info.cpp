#include "platform/program_info.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <thread>

#include "platform/text.h"
#include "platform/usable_cores.h"

namespace fp {
namespace {

std::string started_name;
std::string resolved_folder;

std::string FileNameOf(std::string_view path) {
  const size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string ResolvedExecutable() {
  char buffer[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

std::string FolderOfExecutable() {
  const std::string exe = ResolvedExecutable();
  const size_t slash = exe.rfind('/');
  return slash == std::string::npos ? std::string() : exe.substr(0, slash);
}

}  // namespace

void InitProgramInfo(const char* argv0) {
  started_name = argv0 ? FileNameOf(argv0) : std::string();
  resolved_folder = FolderOfExecutable();
}

std::string ExecutableName() {
  if (!started_name.empty()) return started_name;
  return FileNameOf(ResolvedExecutable());
}

std::string ProgramFolder() {
  return resolved_folder.empty() ? FolderOfExecutable() : resolved_folder;
}

bool IsFileEdition(std::string_view exe_name) {
  return LowerAscii(exe_name).find("dvd") == std::string::npos;
}

int ProcessorCores() {
  // Read once: the window and the batch ask often, and a quota rarely moves.
  static const int cores = [] {
    int count = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    if (const std::optional<int> mask = AffinityCores()) count = std::min(count, *mask);
    if (const std::optional<int> quota = CgroupQuotaCores("/")) count = std::min(count, *quota);
    return std::max(1, count);
  }();
  return cores;
}

std::string DropExeSuffix(std::string_view name) {
  constexpr std::string_view kSuffix = ".exe";
  if (name.size() >= kSuffix.size() &&
      LowerAscii(name.substr(name.size() - kSuffix.size())) == kSuffix)
    name.remove_suffix(kSuffix.size());
  return std::string(name);
}

std::vector<std::string> StartPaths(const std::vector<std::string>& args,
                                    const std::optional<std::string>& cwd,
                                    std::vector<std::string>* unresolved) {
  std::vector<std::string> paths;
  for (const std::string& arg : args) {
    if (arg.empty()) continue;
    std::filesystem::path path(arg);
    if (path.is_relative()) {
      // Resolved against "/" instead, it would name another file.
      if (!cwd) {
        if (unresolved) unresolved->push_back(arg);
        continue;
      }
      path = std::filesystem::path(*cwd) / path;
    }
    std::string absolute = path.lexically_normal().string();
    if (absolute.size() >= PATH_MAX && path != std::filesystem::path(arg)) {
      if (unresolved) unresolved->push_back(arg);
      continue;
    }
    paths.push_back(std::move(absolute));
  }
  return paths;
}

std::string DesktopEntryId(std::string_view exe_name) {
  return std::string(kApplicationId) + (IsFileEdition(exe_name) ? "" : "Dvd");
}

}  // namespace fp
