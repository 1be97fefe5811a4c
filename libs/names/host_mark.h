// Which machine and which PID namespace this process runs in, as a short
// word for the temporary output names: two hosts, or two containers on one
// host, whose processes have equal pids never share it.
#pragma once

#include <string>

namespace names {

// Eight lower-case hex digits from the boot's id, the machine id and the PID
// namespace: the same for every process of one namespace on one boot.
const std::string& HostMark();

// The same from the given texts (for tests).
std::string HostMarkOf(const std::string& boot_id, const std::string& machine_id,
                       const std::string& pid_namespace);

}  // namespace names
