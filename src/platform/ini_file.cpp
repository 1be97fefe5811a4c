#include "platform/ini_file.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QString>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace fp {
namespace {

constexpr std::string_view kBlanks = " \t\r\v\f";
constexpr std::string_view kBom = "\xEF\xBB\xBF";

std::string_view TrimRight(std::string_view s) {
  const size_t end = s.find_last_not_of(kBlanks);
  return end == std::string_view::npos ? std::string_view() : s.substr(0, end + 1);
}

std::string_view Trim(std::string_view s) {
  const size_t begin = s.find_first_not_of(kBlanks);
  return begin == std::string_view::npos ? std::string_view() : TrimRight(s.substr(begin));
}

bool IsAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Section and key names compare without letter case, also beyond ASCII.
bool SameName(std::string_view a, std::string_view b) {
  if (IsAscii(a) && IsAscii(b)) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
             return AsciiLower(x) == AsciiLower(y);
           });
  }
  return QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size()))
             .compare(QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size())),
                      Qt::CaseInsensitive) == 0;
}

enum class LineKind { kBlank, kComment, kSection, kKey, kOther };

struct LineInfo {
  LineKind kind = LineKind::kOther;
  std::string_view name{};   // section or key name, trimmed
  std::string_view value{};  // key value, trimmed
};

LineInfo Classify(std::string_view line) {
  const std::string_view t = Trim(line);
  if (t.empty()) return {LineKind::kBlank};
  if (t.front() == ';') return {LineKind::kComment};
  if (t.front() == '[') {
    const size_t close = t.find(']');
    if (close == std::string_view::npos) return {LineKind::kOther};
    return {LineKind::kSection, Trim(t.substr(1, close - 1))};
  }
  const size_t eq = t.find('=');
  if (eq == std::string_view::npos || eq == 0) return {LineKind::kOther};
  return {LineKind::kKey, TrimRight(t.substr(0, eq)), Trim(t.substr(eq + 1))};
}

// The file as lines without their ends; the line end style and a byte order
// mark are kept so a file written by Windows stays as it was.
struct IniText {
  std::vector<std::string> lines;
  bool crlf = false;
  bool bom = false;
};

IniText Parse(std::string_view content) {
  IniText text;
  if (content.substr(0, kBom.size()) == kBom) {
    text.bom = true;
    content.remove_prefix(kBom.size());
  }
  const size_t first_end = content.find('\n');
  text.crlf =
      first_end != std::string_view::npos && first_end > 0 && content[first_end - 1] == '\r';
  while (!content.empty()) {
    const size_t end = content.find('\n');
    std::string_view line = content.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    text.lines.emplace_back(line);
    if (end == std::string_view::npos) break;
    content.remove_prefix(end + 1);
  }
  return text;
}

std::string Serialize(const IniText& text) {
  const std::string_view eol = text.crlf ? "\r\n" : "\n";
  std::string out(text.bom ? kBom : std::string_view());
  for (const std::string& line : text.lines) {
    out += line;
    out += eol;
  }
  return out;
}

struct SectionRange {
  size_t header;  // the "[name]" line
  size_t end;     // the next section's header, or the line count
};

std::optional<SectionRange> FindSection(const std::vector<std::string>& lines,
                                        std::string_view name) {
  for (size_t i = 0; i < lines.size(); ++i) {
    const LineInfo info = Classify(lines[i]);
    if (info.kind != LineKind::kSection || !SameName(info.name, name)) continue;
    size_t end = i + 1;
    while (end < lines.size() && Classify(lines[end]).kind != LineKind::kSection) ++end;
    return SectionRange{i, end};
  }
  return std::nullopt;
}

std::string_view Unquote(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

// The rest of an open file, read in large pieces.
bool ReadOpen(int fd, std::string* out) {
  out->clear();
  struct stat st;
  if (fstat(fd, &st) == 0 && st.st_size > 0) out->reserve(static_cast<size_t>(st.st_size));
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    out->append(buffer, static_cast<size_t>(n));
  }
}

enum class ReadResult { kOk, kMissing, kFailed };

ReadResult ReadWhole(const std::string& path, std::string* out) {
  // Without O_NONBLOCK a FIFO in the file's place would hold the open forever.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    struct stat link;
    // A link that leads nowhere is not a missing file: writing would replace it.
    if (errno == ENOENT && lstat(path.c_str(), &link) == 0) return ReadResult::kFailed;
    return errno == ENOENT || errno == ENOTDIR ? ReadResult::kMissing : ReadResult::kFailed;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return ReadResult::kFailed;
  }
  const bool read = ReadOpen(fd, out);
  close(fd);
  return read ? ReadResult::kOk : ReadResult::kFailed;
}

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Writes a temporary file beside the target and renames it over the target,
// so a reader or a crash sees either the old file or the whole new one.
bool ReplaceFileWhole(const std::string& path, std::string_view data) {
  std::string target = path;
  // Replace what a symbolic link points at, not the link itself.
  if (char* real = realpath(path.c_str(), nullptr)) {
    target = real;
    free(real);
  }
  mode_t mode = 0644;
  struct stat st;
  if (stat(target.c_str(), &st) == 0) mode = st.st_mode & 07777;

  const std::string folder = FolderOf(target);
  const std::string base = target.substr(target.rfind('/') + 1);
  std::string temp = folder + "/." + base + ".XXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = fchmod(fd, mode) == 0 && WriteAll(fd, data) && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  ok = ok && rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) {
    unlink(temp.c_str());
    return false;
  }
  // The rename itself must reach the disk too; failing here loses nothing.
  const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return true;
}

std::string HomeFolder() {
  if (const char* home = getenv("HOME"); home && *home) return home;
  struct passwd pw;
  struct passwd* found = nullptr;
  char buffer[4096];
  if (getpwuid_r(getuid(), &pw, buffer, sizeof buffer, &found) == 0 && found) return pw.pw_dir;
  return ".";
}

std::string XdgFolder(const char* variable, const char* fallback) {
  std::string home;
  // A relative XDG folder is invalid and ignored.
  if (const char* xdg = getenv(variable); xdg && xdg[0] == '/') {
    home = xdg;
  } else {
    home = HomeFolder() + fallback;
  }
  while (home.size() > 1 && home.back() == '/') home.pop_back();
  return home + "/framepress";
}

std::string ConfigFolder() {
  std::string home;
  // A relative XDG_CONFIG_HOME is invalid and ignored.
  if (const char* xdg = getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') {
    home = xdg;
  } else {
    home = HomeFolder() + "/.config";
  }
  while (home.size() > 1 && home.back() == '/') home.pop_back();
  return home + "/framepress";
}

bool HasFolder(std::string_view file_name) {
  return file_name.find('/') != std::string_view::npos;
}

bool HasLineBreak(std::string_view s) {
  return s.find_first_of("\r\n") != std::string_view::npos;
}

// Names and values that would not read back as written are refused.
bool ValidWrite(std::string_view section, std::optional<std::string_view> key,
                std::optional<std::string_view> value) {
  if (HasLineBreak(section) || section.find(']') != std::string_view::npos) return false;
  if (!key) return true;
  const std::string_view k = Trim(*key);
  if (k.empty() || HasLineBreak(*key) || k.find('=') != std::string_view::npos) return false;
  if (k.front() == '[' || k.front() == ';') return false;
  return !value || !HasLineBreak(*value);
}

bool SetKey(IniText& text, std::string_view section, std::string_view key, std::string_view value) {
  const std::optional<SectionRange> range = FindSection(text.lines, section);
  if (!range) {
    if (!text.lines.empty() && !Trim(text.lines.back()).empty()) text.lines.emplace_back();
    text.lines.push_back("[" + std::string(section) + "]");
    text.lines.push_back(std::string(key) + "=" + std::string(value));
    return true;
  }
  size_t insert_at = range->header + 1;
  for (size_t i = range->header + 1; i < range->end; ++i) {
    const LineInfo info = Classify(text.lines[i]);
    if (info.kind == LineKind::kKey && SameName(info.name, key)) {
      // The key keeps the spelling the file gave it.
      std::string line = std::string(info.name) + "=" + std::string(value);
      if (line == text.lines[i]) return false;
      text.lines[i] = std::move(line);
      return true;
    }
    // A new key goes after the section's last entry, before the blank lines
    // and comments that lead to the next section.
    if (info.kind != LineKind::kBlank && info.kind != LineKind::kComment) insert_at = i + 1;
  }
  text.lines.insert(text.lines.begin() + static_cast<std::ptrdiff_t>(insert_at),
                    std::string(key) + "=" + std::string(value));
  return true;
}

bool DeleteKey(IniText& text, std::string_view section, std::string_view key) {
  const std::optional<SectionRange> range = FindSection(text.lines, section);
  if (!range) return false;
  const auto first = text.lines.begin() + static_cast<std::ptrdiff_t>(range->header + 1);
  const auto last = text.lines.begin() + static_cast<std::ptrdiff_t>(range->end);
  const auto kept = std::remove_if(first, last, [key](const std::string& line) {
    const LineInfo info = Classify(line);
    return info.kind == LineKind::kKey && SameName(info.name, key);
  });
  if (kept == last) return false;
  text.lines.erase(kept, last);
  return true;
}

bool DeleteSection(IniText& text, std::string_view section) {
  bool changed = false;
  // Every copy goes, so that a later read finds none.
  while (const std::optional<SectionRange> range = FindSection(text.lines, section)) {
    text.lines.erase(text.lines.begin() + static_cast<std::ptrdiff_t>(range->header),
                     text.lines.begin() + static_cast<std::ptrdiff_t>(range->end));
    changed = true;
  }
  return changed;
}

// One writer at a time, so two read-change-write rounds never lose a change.
std::mutex write_mutex;

// mkostemp's six characters after "." + the file name + ".".
constexpr size_t kTempSuffix = 6;

// Reads the file, lets change edit its lines, and replaces the file when
// change says it changed something. The caller holds write_mutex.
bool ChangeFile(std::string_view file_name, const std::function<bool(IniText&)>& change) {
  const std::string path = IniPath(file_name);
  std::string content;
  const ReadResult read = ReadWhole(path, &content);
  if (read == ReadResult::kFailed) return false;
  IniText text = Parse(read == ReadResult::kOk ? content : std::string());
  if (!change(text)) return true;
  if (!HasFolder(file_name)) {
    std::error_code error;
    std::filesystem::create_directories(FolderOf(path), error);
    if (error) return false;
  }
  return ReplaceFileWhole(path, Serialize(text));
}

// A name as the index keeps it: without letter case, also beyond ASCII.
std::string FoldedName(std::string_view name) {
  if (IsAscii(name)) {
    std::string folded(name);
    for (char& c : folded) c = AsciiLower(c);
    return folded;
  }
  return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()))
      .toCaseFolded()
      .toUtf8()
      .toStdString();
}

// A file's values by section and key, built in one pass over its text, so
// that a read costs a lookup however large the file is. It stands for the
// file as long as the file's identity, size and time are the same.
struct IniIndex {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  std::unordered_map<std::string, std::unordered_map<std::string, std::string>> sections;

  bool Describes(const struct stat& st) const {
    return device == st.st_dev && inode == st.st_ino && size == st.st_size &&
           modified.tv_sec == st.st_mtim.tv_sec && modified.tv_nsec == st.st_mtim.tv_nsec;
  }
};

std::shared_ptr<const IniIndex> BuildIndex(std::string_view content, const struct stat& st) {
  auto index = std::make_shared<IniIndex>();
  index->device = st.st_dev;
  index->inode = st.st_ino;
  index->size = st.st_size;
  index->modified = st.st_mtim;
  if (content.substr(0, kBom.size()) == kBom) content.remove_prefix(kBom.size());
  // The first of duplicate sections or keys wins; keys before any section
  // and in later copies of a section are never read.
  std::unordered_map<std::string, std::string>* current = nullptr;
  while (!content.empty()) {
    const size_t end = content.find('\n');
    const LineInfo info = Classify(content.substr(0, end));
    if (info.kind == LineKind::kSection) {
      const auto [entry, added] = index->sections.try_emplace(FoldedName(info.name));
      current = added ? &entry->second : nullptr;
    } else if (info.kind == LineKind::kKey && current) {
      current->try_emplace(FoldedName(info.name), Unquote(info.value));
    }
    if (end == std::string_view::npos) break;
    content.remove_prefix(end + 1);
  }
  return index;
}

std::mutex index_mutex;
std::unordered_map<std::string, std::shared_ptr<const IniIndex>> indexes;

// The index of the file at path; null when it is missing or cannot be read.
std::shared_ptr<const IniIndex> ReadIndex(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return nullptr;
  }
  {
    std::lock_guard<std::mutex> lock(index_mutex);
    const auto cached = indexes.find(path);
    if (cached != indexes.end() && cached->second->Describes(st)) {
      close(fd);
      return cached->second;
    }
  }
  std::string content;
  const bool read = ReadOpen(fd, &content);
  close(fd);
  if (!read) return nullptr;
  std::shared_ptr<const IniIndex> index = BuildIndex(content, st);
  std::lock_guard<std::mutex> lock(index_mutex);
  indexes[path] = index;
  return index;
}

}  // namespace

std::string IniPath(std::string_view file_name) {
  if (HasFolder(file_name)) return std::string(file_name);
  return ConfigFolder() + "/" + std::string(file_name);
}

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view default_value, std::string_view file_name) {
  const std::string fallback(TrimRight(default_value));
  if (file_name.empty()) return fallback;
  const std::shared_ptr<const IniIndex> index = ReadIndex(IniPath(file_name));
  if (!index) return fallback;
  const auto found = index->sections.find(FoldedName(Trim(section)));
  if (found == index->sections.end()) return fallback;
  const auto value = found->second.find(FoldedName(Trim(key)));
  return value == found->second.end() ? fallback : value->second;
}

bool WritePrivateProfileString(std::string_view section, std::optional<std::string_view> key,
                               std::optional<std::string_view> value, std::string_view file_name) {
  if (file_name.empty() || !ValidWrite(section, key, value)) return false;
  const std::string_view section_name = Trim(section);
  if (!key) {
    std::lock_guard<std::mutex> lock(write_mutex);
    return ChangeFile(file_name, [&](IniText& text) { return DeleteSection(text, section_name); });
  }
  std::optional<std::string> text_value;
  if (value) text_value = std::string(*value);
  return WritePrivateProfileStrings({{std::string(section), std::string(*key), text_value}},
                                    file_name);
}

bool WritePrivateProfileStrings(const std::vector<TIniWrite>& writes, std::string_view file_name) {
  if (file_name.empty()) return false;
  for (const TIniWrite& w : writes) {
    std::optional<std::string_view> value;
    if (w.value) value = *w.value;
    if (!ValidWrite(w.section, std::string_view(w.key), value)) return false;
  }
  std::lock_guard<std::mutex> lock(write_mutex);
  return ChangeFile(file_name, [&](IniText& text) {
    bool changed = false;
    for (const TIniWrite& w : writes) {
      const std::string_view section = Trim(w.section);
      const std::string_view key = Trim(w.key);
      changed = (w.value ? SetKey(text, section, key, *w.value) : DeleteKey(text, section, key)) ||
                changed;
    }
    return changed;
  });
}

void RemoveLeftoverTemporaries(std::string_view file_name) {
  if (file_name.empty()) return;
  std::string target = IniPath(file_name);
  if (char* real = realpath(target.c_str(), nullptr)) {
    target = real;
    free(real);
  }
  const std::string folder = FolderOf(target);
  const std::string prefix = "." + target.substr(target.rfind('/') + 1) + ".";
  std::error_code error;
  const auto now = std::filesystem::file_time_type::clock::now();
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (name.size() != prefix.size() + kTempSuffix || name.compare(0, prefix.size(), prefix) != 0)
      continue;
    struct stat st;
    if (lstat(entry.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid())
      continue;
    std::error_code age_error;
    const auto written = std::filesystem::last_write_time(entry.path(), age_error);
    if (!age_error && now - written > std::chrono::minutes(1))
      std::filesystem::remove(entry.path(), age_error);
  }
}

bool ReplaceFile(const std::string& path, std::string_view data) {
  return ReplaceFileWhole(path, data);
}

std::string StateFolder() {
  return XdgFolder("XDG_STATE_HOME", "/.local/state");
}

}  // namespace fp
