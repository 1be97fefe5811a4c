/*
 * Derives this process's host mark once and keeps it: the boot id, the machine id (from a second
 * path when the first is empty) and the target of the PID namespace link are hashed by HostMarkOf
 * into eight hex digits, with the host's name in place of a boot id that cannot be read.
 */
#include "names/host_mark.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>

namespace names {
namespace {

std::string FirstLine(const char* path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

std::string LinkText(const char* path) {
  char text[128];
  const ssize_t n = readlink(path, text, sizeof text);
  return n > 0 ? std::string(text, static_cast<size_t>(n)) : std::string();
}

std::string HostName() {
  char name[256] = "";
  gethostname(name, sizeof name - 1);
  return name;
}

}  // namespace

std::string HostMarkOf(const std::string& boot_id, const std::string& machine_id,
                       const std::string& pid_namespace) {
  // FNV-1a, 64 bits, folded to 32.
  uint64_t hash = 14695981039346656037ull;
  for (const std::string* part : {&boot_id, &machine_id, &pid_namespace}) {
    for (const char c : *part) {
      hash ^= static_cast<unsigned char>(c);
      hash *= 1099511628211ull;
    }
    hash ^= 0xFF;  // parts apart: "ab"+"c" is not "a"+"bc"
    hash *= 1099511628211ull;
  }
  char text[9];
  // XOR of the high and low halves lets all 64 bits bear on the 32 shown; %08x pads to exactly
  // eight digits, which text holds with its terminator.
  std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>((hash >> 32) ^ hash));
  return text;
}

const std::string& HostMark() {
  static const std::string mark = [] {
    std::string boot = FirstLine("/proc/sys/kernel/random/boot_id");
    std::string machine = FirstLine("/etc/machine-id");
    if (machine.empty()) machine = FirstLine("/var/lib/dbus/machine-id");
    // Without /proc the host's name is all that tells machines apart.
    if (boot.empty()) boot = HostName();
    return HostMarkOf(boot, machine, LinkText("/proc/self/ns/pid"));
  }();
  return mark;
}

}  // namespace names
