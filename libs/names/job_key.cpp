#include "names/job_key.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

#include "names/segment_share.h"

namespace names {

namespace {

// Enough of a file's head to tell a re-encoded or replaced file from the
// one that was converted, read in a moment.
constexpr size_t kHeadBytes = 1 << 20;

// FNV-1a: 64 bits are plenty to tell jobs of one folder apart.
struct THash {
  uint64_t value = 14695981039346656037ull;
  void Add(const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
      value ^= bytes[i];
      value *= 1099511628211ull;
    }
  }
  void Add(const std::string& text) {
    const uint64_t size = text.size();
    Add(&size, sizeof size);
    Add(text.data(), text.size());
  }
};

// The source's size, time and head; false when it is a file that cannot be read.
bool AddSource(THash& hash, const std::string& source) {
  struct stat st;
  // "file:" and addresses of other kinds are not files of this name.
  if (source.find("://") != std::string::npos) return true;
  if (stat(source.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const int64_t facts[] = {static_cast<int64_t>(st.st_size),
                           static_cast<int64_t>(st.st_mtim.tv_sec),
                           static_cast<int64_t>(st.st_mtim.tv_nsec)};
  hash.Add(facts, sizeof facts);
  const int fd = open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::string head(kHeadBytes, '\0');
  size_t got = 0;
  while (got < head.size()) {
    const ssize_t n = read(fd, head.data() + got, head.size() - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  close(fd);
  hash.Add(head.data(), got);
  return true;
}

}  // namespace

std::string JobKey(const std::vector<std::string>& arguments) {
  THash hash;
  for (size_t i = 0; i < arguments.size(); ++i) {
    // How the job is run, not what it makes: a run with more or fewer
    // workers, or one that records its output, is the same job.
    if (arguments[i] == kSegmentWorkersOption) {
      ++i;
      continue;
    }
    if (arguments[i] == kJobRecordOption) continue;
    hash.Add(arguments[i]);
    if (arguments[i] == "-i" && i + 1 < arguments.size() && !AddSource(hash, arguments[i + 1]))
      return {};
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash.value));
  return text;
}

std::string JobKeyOfCommand(const std::vector<std::string>& arguments_with_output) {
  if (arguments_with_output.empty()) return {};
  return JobKey({arguments_with_output.begin(), arguments_with_output.end() - 1});
}

}  // namespace names
