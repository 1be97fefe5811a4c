#include "profiles/profile_setup.h"

#include "profiles/choices.h"

namespace fp {

void LoadProfile(const std::string& catalogue_path, int n, const std::string& extension,
                 bool file_mode, const std::string& ini_name, TOptionLists& lists,
                 TVideoRateSlots& rate_slots, std::string& format_opt) {
  const TCatalogueBlock block = ReadCatalogueBlock(catalogue_path, n);
  ApplyCatalogueBlock(n, extension, file_mode, block, lists, rate_slots, format_opt);
  RestoreChoices(n, file_mode, ini_name, lists);
}

}  // namespace fp
