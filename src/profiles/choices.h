// Each profile remembers the user's positions in its four option lists, in
// the per-profile settings file, one section per profile number.
#pragma once

#include <optional>
#include <string>

#include "profiles/option_lists.h"

namespace fp {

// A row of the choice table: which keys a profile uses, with the defaults
// of each mode (-1: the key is neither read nor written).
struct TChoiceRow {
  int file_defaults[4];  // size, video bitrate, audio bitrate, Channel
  int title_defaults[4];
  bool stored;  // whether leaving the profile writes its keys
};

// The row of profile n, or none for fillers and numbers outside 1..kLastProfile.
std::optional<TChoiceRow> ChoiceRow(int n);

// Selects profile n's stored positions, or the defaults of the mode. A
// position outside its list falls back to the title-mode default, then to
// the list's last entry: no list stays without a selection.
void RestoreChoices(int n, bool file_mode, const std::string& ini_name, TOptionLists& lists);

// Writes the positions of the lists that profile n stores, in one
// replacement of the file; false when that failed.
bool SaveChoices(int n, const std::string& ini_name, const TOptionLists& lists);

}  // namespace fp
