#include "profiles/catalogue.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "profiles/profile_table.h"

namespace fp {

TCatalogueBlock ReadCatalogueBlock(const std::string& path, int n) {
  std::ifstream file(path);
  if (!file) throw TCatalogueError("Cannot open file \"" + path + "\". " + std::strerror(errno));
  TCatalogueBlock block;
  if (n < 1) return block;  // no block before the first
  std::string line;
  const long first = 4L * n - 3;
  for (long number = 1; number <= first + 3 && std::getline(file, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (number == first + 1) block.size_line = line;
    if (number == first + 2) block.rate_line = line;
    if (number == first + 3) block.option_line = line;
  }
  return block;
}

std::vector<std::string> SplitPieces(std::string_view line) {
  std::vector<std::string> pieces;
  for (;;) {
    const size_t space = line.find(' ');
    std::string_view piece;
    if (space != std::string_view::npos) {
      piece = line.substr(0, space);
      line.remove_prefix(space + 1);
    } else {
      piece = line.size() >= 2 ? line : std::string_view();
      line = {};
    }
    if (piece.empty()) return pieces;
    pieces.emplace_back(piece);
  }
}

namespace {

void ApplySizeLine(int s, const std::string& extension, const std::string& line,
                   TOptionList& size) {
  size.Clear();
  for (const std::string& piece : SplitPieces(line)) size.Append(piece);
  if (IsDiscProfile(s)) {
    size.Clear();
    size.Append("PAL");
    size.Append("NTSC");
  }
  if (IsEstimatedRateProfile(s) && size.Count() >= 2 && extension != ".mp4" && s <= 111)
    size.Append(kOriginalSize);
  if (size.Count() == 0) {
    size.Append(kNoVideo);
    size.selected = 0;
  }
}

void ApplyRateLine(int s, const std::string& extension, bool file_mode, const std::string& line,
                   TOptionLists& lists, TVideoRateSlots& rate_slots) {
  if (IsDiscProfile(s)) {
    lists.video.enabled = lists.audio.enabled = lists.channel.enabled = false;
    lists.size.enabled = true;
    return;
  }
  lists.video.enabled = lists.audio.enabled = lists.channel.enabled = true;
  if (IsEstimatedRateProfile(s)) {
    if (extension == ".mp4") {
      if (lists.video.LastIs(kOriginalVideo)) lists.video.Remove(kOriginalVideo);
      if (lists.audio.LastIs(kOriginalAudio)) lists.audio.Remove(kOriginalAudio);
    } else if (file_mode) {
      if (!lists.video.LastIs(kOriginalVideo)) lists.video.Append(kOriginalVideo);
      if (!lists.audio.LastIs(kOriginalAudio)) lists.audio.Append(kOriginalAudio);
    }
  }
  if (line == "*" && lists.size.Count() == 1) {
    rate_slots[0].assign(1, '*');  // assign(1, c) dodges a false -Wrestrict of GCC 12
    if (!lists.video.LastIs(kNoVideo)) lists.video.Append(kNoVideo);
    lists.video.selected = lists.video.Count() - 1;
    lists.size.enabled = lists.video.enabled = false;
    return;
  }
  lists.size.enabled = lists.video.enabled = true;
  lists.video.Remove(kNoVideo);
  // A line of more than five rates fills the five rate_slots and no more.
  const std::vector<std::string> pieces = SplitPieces(line);
  for (size_t k = 1; k <= pieces.size() && k <= rate_slots.size(); ++k)
    rate_slots[rate_slots.size() - k] = pieces[k - 1];
}

// Entries a profile of another class left behind go, so that no list offers
// what the current profile does not.
void DropLeftovers(int s, const std::string& extension, bool file_mode, TOptionLists& lists) {
  const bool source_quality =
      IsEstimatedRateProfile(s) && !IsDiscProfile(s) && extension != ".mp4" && file_mode;
  if (!source_quality) {
    lists.video.Remove(kOriginalVideo);
    lists.audio.Remove(kOriginalAudio);
  }
  if (lists.video.enabled || IsDiscProfile(s)) lists.video.Remove(kNoVideo);
}

}  // namespace

void ApplyCatalogueBlock(int s, const std::string& extension, bool file_mode,
                         const TCatalogueBlock& block, TOptionLists& lists,
                         TVideoRateSlots& rate_slots, std::string& format_opt) {
  if (block.size_line) ApplySizeLine(s, extension, *block.size_line, lists.size);
  if (block.rate_line) {
    ApplyRateLine(s, extension, file_mode, *block.rate_line, lists, rate_slots);
    DropLeftovers(s, extension, file_mode, lists);
  }
  if (block.option_line) format_opt = *block.option_line;
}

}  // namespace fp
