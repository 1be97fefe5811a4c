#include "platform/usable_cores.h"

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace fp {
namespace {

namespace fs = std::filesystem;

// "quota period" as cores, rounded up; none for "max" or what is no quota.
std::optional<int> QuotaCores(double quota, double period) {
  if (!(quota > 0) || !(period > 0)) return std::nullopt;
  return std::max(1, static_cast<int>(std::ceil(quota / period)));
}

std::optional<std::string> FirstLine(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  if (!in || !std::getline(in, line)) return std::nullopt;
  return line;
}

// Version 2: "cpu.max" holds "max 100000" or "150000 100000".
std::optional<int> CpuMaxCores(const fs::path& folder) {
  const std::optional<std::string> line = FirstLine(folder / "cpu.max");
  if (!line) return std::nullopt;
  std::istringstream words(*line);
  std::string quota;
  double period = 0;
  if (!(words >> quota >> period) || quota == "max") return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(quota.c_str(), &end);
  return *end ? std::nullopt : QuotaCores(value, period);
}

// Version 1: a quota of -1 is none.
std::optional<int> CfsCores(const fs::path& folder) {
  const std::optional<std::string> quota = FirstLine(folder / "cpu.cfs_quota_us");
  const std::optional<std::string> period = FirstLine(folder / "cpu.cfs_period_us");
  if (!quota || !period) return std::nullopt;
  return QuotaCores(std::atof(quota->c_str()), std::atof(period->c_str()));
}

fs::path WithoutTrailingSlash(const fs::path& path) {
  return path.has_filename() || !path.has_relative_path() ? path : path.parent_path();
}

std::optional<int> Smaller(std::optional<int> a, std::optional<int> b) {
  if (!a) return b;
  if (!b) return a;
  return std::min(*a, *b);
}

// The smallest quota from the group's folder up to the hierarchy's root;
// a group seen from inside a container's namespace may lie above the mount,
// so a folder that is not there is passed over.
std::optional<int> QuotaAlongPath(const fs::path& mount, const std::string& group,
                                  std::optional<int> (*read)(const fs::path&)) {
  const fs::path top = WithoutTrailingSlash(mount.lexically_normal());
  const fs::path relative = fs::path(group).relative_path().lexically_normal();
  fs::path folder = top;
  if (!relative.empty() && *relative.begin() != "..")
    folder = WithoutTrailingSlash((top / relative).lexically_normal());
  std::optional<int> cores;
  for (;; folder = folder.parent_path()) {
    cores = Smaller(cores, read(folder));
    if (folder == top || folder == folder.parent_path()) break;
  }
  return cores;
}

std::vector<std::string> Split(const std::string& text, char mark) {
  std::vector<std::string> parts;
  std::istringstream in(text);
  for (std::string part; std::getline(in, part, mark);) parts.push_back(part);
  return parts;
}

}  // namespace

std::optional<int> CgroupQuotaCores(const std::string& root) {
  const fs::path base = fs::path(root) / "sys/fs/cgroup";
  std::ifstream groups(fs::path(root) / "proc/self/cgroup");
  std::optional<int> cores;
  // "0::/path" for version 2; "4:cpu,cpuacct:/path" for version 1.
  for (std::string line; std::getline(groups, line);) {
    const size_t first = line.find(':');
    const size_t second = first == std::string::npos ? first : line.find(':', first + 1);
    if (second == std::string::npos) continue;
    const std::string controllers = line.substr(first + 1, second - first - 1);
    const std::string group = line.substr(second + 1);
    if (line.compare(0, first, "0") == 0 && controllers.empty()) {
      cores = Smaller(cores, QuotaAlongPath(base, group, CpuMaxCores));
      continue;
    }
    const std::vector<std::string> names = Split(controllers, ',');
    if (std::find(names.begin(), names.end(), "cpu") == names.end()) continue;
    // Mounted under its controllers' names, often with a "cpu" link beside.
    for (const fs::path& mount : {base / controllers, base / "cpu"}) {
      std::error_code error;
      if (!fs::is_directory(mount, error)) continue;
      cores = Smaller(cores, QuotaAlongPath(mount, group, CfsCores));
      break;
    }
  }
  return cores;
}

std::optional<int> AffinityCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return std::nullopt;
  const int count = CPU_COUNT(&set);
  return count > 0 ? std::optional<int>(count) : std::nullopt;
}

}  // namespace fp
