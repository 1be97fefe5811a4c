// Applying a profile as the window and the batch both do: its catalogue
// block onto the four lists, then the user's stored positions in them.
#pragma once

#include <string>

#include "profiles/catalogue.h"
#include "profiles/option_lists.h"

namespace fp {

// Applies profile n (with its extension) from the catalogue at
// catalogue_path, then restores its choices from the per-profile settings
// file ini_name. Raises TCatalogueError when the catalogue cannot be read.
void LoadProfile(const std::string& catalogue_path, int n, const std::string& extension,
                 bool file_mode, const std::string& ini_name, TOptionLists& lists,
                 TVideoRateSlots& rate_slots, std::string& format_opt);

}  // namespace fp
