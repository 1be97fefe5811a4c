#include "platform/paths.h"

#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <vector>

#include "platform/text.h"

namespace fp {

namespace {

constexpr char16_t kByteEscape = 0xDC00;

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// The entries of folder whose names Qt shows as shown; the one there is, or
// nullopt when none or several are.
std::optional<std::string> EntryShownAs(const std::string& folder, const QString& shown) {
  DIR* dir = opendir(folder.empty() ? "/" : folder.c_str());
  if (!dir) return std::nullopt;
  std::optional<std::string> found;
  int matches = 0;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (QFile::decodeName(QByteArray(name.data(), static_cast<qsizetype>(name.size()))) == shown &&
        ++matches == 1)
      found = name;
  }
  closedir(dir);
  return matches == 1 ? found : std::nullopt;
}

}  // namespace

QString PathText(std::string_view path) {
  QString text;
  text.reserve(static_cast<qsizetype>(path.size()));
  size_t run = 0;  // the start of the UTF-8 run not yet added
  for (size_t i = 0; i < path.size();) {
    const size_t n = Utf8Length(path, i);
    if (n > 0) {
      i += n;
      continue;
    }
    text += QString::fromUtf8(path.data() + run, static_cast<qsizetype>(i - run));
    text += QChar(static_cast<char16_t>(kByteEscape + static_cast<unsigned char>(path[i])));
    run = ++i;
  }
  text += QString::fromUtf8(path.data() + run, static_cast<qsizetype>(path.size() - run));
  return text;
}

std::string PathBytes(const QString& text) {
  std::string bytes;
  bytes.reserve(static_cast<size_t>(text.size()));
  qsizetype run = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    // A lone low surrogate of 0x80..0xFF stands for a byte; a paired one is
    // part of a character beyond the first plane.
    const bool paired = i > 0 && text[i - 1].isHighSurrogate();
    if (c < kByteEscape + 0x80 || c > kByteEscape + 0xFF || paired) continue;
    bytes += text.mid(run, i - run).toStdString();
    bytes += static_cast<char>(c - kByteEscape);
    run = i + 1;
  }
  bytes += text.mid(run).toStdString();
  return bytes;
}

std::string ChosenPathBytes(const QString& path) {
  const std::string given = PathBytes(path);
  if (!path.contains(QChar::ReplacementCharacter) || Exists(given)) return given;
  // Rebuilt a name at a time from the root; a name without U+FFFD is kept.
  std::string rebuilt;
  const QStringList names = path.split(u'/');
  for (qsizetype i = 0; i < names.size(); ++i) {
    const QString& name = names[i];
    if (i > 0) rebuilt += '/';
    std::string bytes = PathBytes(name);
    if (name.contains(QChar::ReplacementCharacter) && !Exists(rebuilt + bytes)) {
      const std::optional<std::string> entry = EntryShownAs(rebuilt, name);
      if (!entry) return given;
      bytes = *entry;
    }
    rebuilt += bytes;
  }
  return rebuilt;
}

std::optional<std::string> CurrentFolder() {
  // Deeper than PATH_MAX, getcwd fails; no other call can name it either.
  std::vector<char> buffer(PATH_MAX);
  if (!getcwd(buffer.data(), buffer.size()) || buffer[0] != '/') return std::nullopt;
  return std::string(buffer.data());
}

std::optional<std::string> AbsoluteFromHere(const std::string& path) {
  if (!path.empty() && path.front() == '/') return path;
  const std::optional<std::string> here = CurrentFolder();
  if (!here) return std::nullopt;
  if (path.empty() || path == ".") return here;
  std::string absolute = *here;
  if (absolute.back() != '/') absolute += '/';
  absolute += path;
  // A path the system would refuse to open is refused here, named as given.
  if (absolute.size() >= PATH_MAX) return std::nullopt;
  return absolute;
}

std::string TooDeepText(const std::string& path) {
  return path +
         ": the current folder lies too deep: its full path would be longer than the "
         "system allows (" +
         std::to_string(PATH_MAX) + " bytes); name it from a shallower folder";
}

}  // namespace fp
