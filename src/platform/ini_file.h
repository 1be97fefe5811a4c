// INI files read and written the way the Windows profile calls do: sections
// and keys without letter case, every write goes straight to the file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fp {

// Writes data as the whole of path: a reader or a crash sees either the old
// file or the whole new one. False when it could not.
bool ReplaceFile(const std::string& path, std::string_view data);

// Where the program keeps what it must find again after a crash:
// $XDG_STATE_HOME/framepress (default ~/.local/state/framepress), not made.
std::string StateFolder();

// Where an INI name lives: a name without a folder in
// $XDG_CONFIG_HOME/framepress/ (default ~/.config/framepress/), any other
// name as it is.
std::string IniPath(std::string_view file_name);

// The value of key in section, trimmed of blanks and of one pair of matching
// quotes; default_value (without its trailing blanks) when the file, the
// section or the key is missing. The first of duplicate sections or keys wins.
std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view default_value, std::string_view file_name);

// Sets key to value in section, adding the key at the end of its section and
// the section at the end of the file. A nullopt value deletes the key, a
// nullopt key deletes the section. Comments and unknown lines are kept. The
// file is replaced atomically; false (and the file untouched) when that fails
// or when a name or value would not read back (a line break, "=" in a key,
// "]" in a section name, an empty key).
bool WritePrivateProfileString(std::string_view section, std::optional<std::string_view> key,
                               std::optional<std::string_view> value, std::string_view file_name);

// One change of a batch: a nullopt value deletes the key.
struct TIniWrite {
  std::string section;
  std::string key;
  std::optional<std::string> value;
};

// Makes every change of writes in one replacement of the file, so that a
// crash leaves either the whole old file or the whole new one. False (and
// the file untouched) when any change is refused or the file cannot be
// replaced. A file that is not a regular file (a FIFO, a folder) and a link
// that leads nowhere are never read or replaced.
bool WritePrivateProfileStrings(const std::vector<TIniWrite>& writes, std::string_view file_name);

// Removes the temporary files that a replacement of file_name left when it
// was killed halfway, once they are older than a minute (a live writer
// renames its own within moments).
void RemoveLeftoverTemporaries(std::string_view file_name);

}  // namespace fp
