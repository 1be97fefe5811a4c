// How many processor cores the process may use: the machine's, fewer under
// an affinity mask (taskset, a container's cpuset) or a CPU quota of its
// control groups (a container's --cpus, systemd's CPUQuota, a batch slot).
#pragma once

#include <optional>
#include <string>

namespace fp {

// The cores that the CPU quotas of the process's control groups allow, the
// smallest along the path to the hierarchy's root, rounded up; none without
// a quota. Files are read under root ("/" on a live system): the process's
// proc/self/cgroup, then sys/fs/cgroup/<path>/cpu.max (version 2), or
// cpu.cfs_quota_us and cpu.cfs_period_us under the cpu controller's
// folder (version 1).
std::optional<int> CgroupQuotaCores(const std::string& root);

// The cores in the process's affinity mask; none when it cannot be read.
std::optional<int> AffinityCores();

}  // namespace fp
