// The catalogue profiles.qel: four lines per profile number (a label, the
// frame sizes, five video bitrates or "*", the encoder options), read afresh
// each time a profile is applied.
#pragma once

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "profiles/option_lists.h"

namespace fp {

class TCatalogueError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Lines of profile n's block; missing for a number outside 1..kLastProfile.
struct TCatalogueBlock {
  std::optional<std::string> size_line;
  std::optional<std::string> rate_line;
  std::optional<std::string> option_line;
};

// Reads the block of profile n; raises TCatalogueError when the file cannot
// be opened, is damaged, or is cut short of the last profile's line end. A
// whole catalogue of an earlier version (the first 131 or 141 profiles)
// still serves those, and raises for a later n.
TCatalogueBlock ReadCatalogueBlock(const std::string& path, int n);

// The pieces of a size or rate line: cut at single spaces, an empty piece
// ends the line, a last piece of one character is dropped.
std::vector<std::string> SplitPieces(std::string_view line);

// Slot 0 serves "Higher Quality", slot 4 "Lower Quality"; "*" in slot 0
// marks a profile without video.
using TVideoRateSlots = std::array<std::string, 5>;

// Fills the lists, the rate slots and the option line from profile s's block.
void ApplyCatalogueBlock(int s, const std::string& extension, bool file_mode,
                         const TCatalogueBlock& block, TOptionLists& lists,
                         TVideoRateSlots& rate_slots, std::string& format_opt);

}  // namespace fp
