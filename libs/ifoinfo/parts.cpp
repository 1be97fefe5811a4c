#include "parts.h"

#include <algorithm>

namespace ifoinfo {
namespace {

constexpr uint64_t kSector = 2048;
constexpr uint64_t kTableOffset = 0xC8;  // in the header: the table's sector
constexpr uint64_t kPartSize = 4;
// A title has at most 999 chapters, a title set at most 99 titles.
constexpr uint64_t kMaxTitles = 99;
constexpr uint64_t kMaxParts = 999;

uint32_t U16(const std::vector<uint8_t>& b, uint64_t at) {
  return static_cast<uint32_t>(b[at] << 8 | b[at + 1]);
}
uint32_t U32(const std::vector<uint8_t>& b, uint64_t at) {
  return U16(b, at) << 16 | U16(b, at + 2);
}

}  // namespace

std::vector<std::vector<TPart>> ReadParts(const std::vector<uint8_t>& bytes) {
  std::vector<std::vector<TPart>> titles;
  if (bytes.size() < kTableOffset + 4) return titles;
  const uint64_t table = uint64_t{U32(bytes, kTableOffset)} * kSector;
  if (table == 0 || table + 8 > bytes.size()) return titles;
  const uint64_t count = std::min<uint64_t>(U16(bytes, table), kMaxTitles);
  // The table ends at its last byte, or at the file's end where that is
  // nearer (a damaged count must not read past it).
  const uint64_t end = std::min<uint64_t>(table + U32(bytes, table + 4) + 1, bytes.size());
  if (table + 8 + count * 4 > end) return titles;
  for (uint64_t t = 0; t < count; ++t) {
    const uint64_t first = table + U32(bytes, table + 8 + t * 4);
    const uint64_t last = t + 1 < count ? table + U32(bytes, table + 8 + (t + 1) * 4) : end;
    std::vector<TPart> parts;
    for (uint64_t at = first; at + kPartSize <= std::min(last, end) && parts.size() < kMaxParts;
         at += kPartSize)
      parts.push_back(
          {static_cast<uint16_t>(U16(bytes, at)), static_cast<uint16_t>(U16(bytes, at + 2))});
    titles.push_back(std::move(parts));
  }
  return titles;
}

std::vector<int32_t> ChapterCells(const pgc_t& pgc, int chain,
                                  const std::vector<std::vector<TPart>>& parts) {
  // A program starts at its map's cell (from 1); the map rises and stays
  // inside the chain, or it tells nothing.
  std::vector<int32_t> programs;
  if (!pgc.program_map) return programs;
  for (size_t k = 0; k < pgc.nr_of_programs; ++k) {
    const int cell = pgc.program_map[k];
    if (cell < 1 || cell > pgc.nr_of_cells || (!programs.empty() && cell - 1 <= programs.back()))
      return {};
    programs.push_back(cell - 1);
  }
  std::vector<int32_t> cells;
  for (const std::vector<TPart>& title : parts)
    for (const TPart& part : title)
      if (part.chain == chain && part.program >= 1 && part.program <= programs.size())
        cells.push_back(programs[part.program - 1]);
  if (cells.empty()) return programs;
  std::sort(cells.begin(), cells.end());
  cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
  return cells;
}

}  // namespace ifoinfo
