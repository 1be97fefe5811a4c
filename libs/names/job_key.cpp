#include "names/job_key.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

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

std::string HexOf(const THash& hash) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash.value));
  return text;
}

void AddFileFacts(THash& hash, const struct stat& st) {
  const int64_t facts[] = {static_cast<int64_t>(st.st_size),
                           static_cast<int64_t>(st.st_mtim.tv_sec),
                           static_cast<int64_t>(st.st_mtim.tv_nsec)};
  hash.Add(facts, sizeof facts);
}

std::string Lowered(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// The title set's files ("vts_nn_*", any case) in folder, by name, with
// their sizes and times; false when there are none.
bool AddTitleSetFiles(THash& hash, const std::string& folder, int title_set) {
  char prefix[16];
  std::snprintf(prefix, sizeof prefix, "vts_%02d_", title_set);
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(dir))
      if (Lowered(entry->d_name).starts_with(prefix)) names.push_back(entry->d_name);
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    struct stat st;
    if (stat((folder + "/" + name).c_str(), &st) != 0) continue;
    hash.Add(Lowered(name));
    AddFileFacts(hash, st);
  }
  return !names.empty();
}

// A DVD address ("vts://NN*...*/root") stands for the disc under root as
// it is: another disc in the same place, or the title set written again,
// is another source. The disc is not read: the sizes and times say enough.
void AddDisc(THash& hash, const std::string& address) {
  const size_t root_at = address.find("*/");
  if (root_at == std::string::npos) return;
  const std::string root = address.substr(root_at + 1);
  const int title_set = std::atoi(address.c_str() + 6);
  struct stat st;
  if (stat(root.c_str(), &st) != 0) return;
  if (!S_ISDIR(st.st_mode)) {
    AddFileFacts(hash, st);  // a disc image
    return;
  }
  for (const char* folder : {"/VIDEO_TS", "/video_ts", ""})
    if (AddTitleSetFiles(hash, root + folder, title_set)) return;
}

// The source's size, time and head; false when it is a file that cannot be read.
bool AddSource(THash& hash, const std::string& source) {
  struct stat st;
  if (source.starts_with("vts://")) {
    AddDisc(hash, source);
    return true;
  }
  // "file:" and addresses of other kinds are not files of this name.
  if (source.find("://") != std::string::npos) return true;
  if (stat(source.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  AddFileFacts(hash, st);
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
  return HexOf(hash);
}

std::string TextsKey(const std::vector<std::string>& texts) {
  THash hash;
  for (const std::string& text : texts) hash.Add(text);
  return HexOf(hash);
}

std::string JobKeyOfCommand(const std::vector<std::string>& arguments_with_output) {
  if (arguments_with_output.empty()) return {};
  return JobKey({arguments_with_output.begin(), arguments_with_output.end() - 1});
}

}  // namespace names
