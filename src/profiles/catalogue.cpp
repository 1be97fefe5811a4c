#include "profiles/catalogue.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "names/utf8.h"
#include "profiles/profile_table.h"

namespace fp {

namespace {

bool AllDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// "320x240", optionally followed by a bracketed remark: "720x480(NTSC)".
bool IsFrameSize(std::string_view piece) {
  const size_t open = piece.find('(');
  if (open != std::string_view::npos && piece.back() != ')') return false;
  const std::string_view size = piece.substr(0, open);
  const size_t x = size.find('x');
  return x != std::string_view::npos && AllDigits(size.substr(0, x)) &&
         AllDigits(size.substr(x + 1));
}

// Readable text: UTF-8 without control characters other than tabs.
bool IsText(std::string_view line) {
  for (size_t i = 0, n; i < line.size(); i += n) {
    if ((n = names::Utf8Length(line, i)) == 0) return false;
    const auto c = static_cast<unsigned char>(line[i]);
    if (n == 1 && ((c < 0x20 && c != '\t') || c == 0x7f)) return false;
  }
  return true;
}

// A cut line up to the character the cut may have split.
std::string_view WholeCharacters(std::string_view line) {
  for (size_t back = 1; back <= 3 && back <= line.size(); ++back) {
    const auto c = static_cast<unsigned char>(line[line.size() - back]);
    if ((c & 0xc0) == 0x80) continue;  // inside a character: look further back
    return c >= 0xc0 ? line.substr(0, line.size() - back) : line;
  }
  return line;
}

// What is wrong with line number (from 1) of the catalogue, or empty.
std::string LineFault(long number, const std::string& line) {
  if (!IsText(line)) return "it is not text";
  const long place = (number - 1) % 4;  // 0 label, 1 sizes, 2 rates, 3 options
  if (line == "*" || place == 0 || place == 3) return {};
  for (const std::string& piece : SplitPieces(line)) {
    if (place == 1 && !IsFrameSize(piece)) return "\"" + piece + "\" is not a frame size";
    if (place == 2 && !AllDigits(piece)) return "\"" + piece + "\" is not a bitrate";
  }
  return {};
}

// "56 (PSP-PSP MPEG-4 Video(*.mp4))", or the number alone for a filler.
std::string ProfileWords(int n) {
  const char* name = ProfileDisplayName(n);
  return std::to_string(n) + (name ? std::string(" (") + name + ")" : std::string());
}

// A file that stops before the last block's line ends was cut short (a copy
// or a download broken off): the lines it ends in may look whole, an option
// line cut at a space most of all, so it is refused rather than half used.
std::string CutFault(long whole_lines, bool cut_line) {
  const long complete = whole_lines / 4;
  const std::string last =
      complete == 0 ? "no profile is complete"
                    : "the last complete profile is " + ProfileWords(static_cast<int>(complete));
  if (whole_lines % 4 == 0 && !cut_line)
    return "it ends after " + std::to_string(complete) + " of the " +
           std::to_string(kLastProfile) + " profiles; " + last;
  return "it ends inside the block of profile " + std::to_string(complete + 1) + "; " + last;
}

}  // namespace

TCatalogueBlock ReadCatalogueBlock(const std::string& path, int n) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0)
    throw TCatalogueError("Cannot open file \"" + path + "\". " + std::strerror(errno));
  // A FIFO would hold the program; a folder reads as an empty file.
  if (!S_ISREG(st.st_mode))
    throw TCatalogueError("Cannot open file \"" + path + "\". It is not a regular file.");
  std::ifstream file(path, std::ios::binary);
  if (!file) throw TCatalogueError("Cannot open file \"" + path + "\". " + std::strerror(errno));
  TCatalogueBlock block;
  // The whole file is checked, so that damage anywhere shows at once.
  const long first = 4L * n - 3;
  std::string line;
  long number = 0;
  long whole_lines = 0;  // lines that their line end closes
  while (std::getline(file, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Without its line end the last line may be cut anywhere, so only bytes
    // that are no text are held against it here; the cut is told below.
    if (file.eof()) {
      if (!IsText(WholeCharacters(line)))
        throw TCatalogueError("The profile catalogue \"" + path + "\" is damaged at line " +
                              std::to_string(number) + ": it is not text.");
      break;
    }
    ++whole_lines;
    if (const std::string fault = LineFault(number, line); !fault.empty())
      throw TCatalogueError("The profile catalogue \"" + path + "\" is damaged at line " +
                            std::to_string(number) + ": " + fault + ".");
    if (n < 1) continue;  // no block before the first
    if (number == first + 1) block.size_line = line;
    if (number == first + 2) block.rate_line = line;
    if (number == first + 3) block.option_line = line;
  }
  if (number == 0) throw TCatalogueError("The profile catalogue \"" + path + "\" is empty.");
  // A catalogue of an earlier version ends whole after the first profiles;
  // it still serves them, and says so for the ones it lacks.
  int earlier = 0;  // the profiles an earlier version's whole catalogue holds
  for (const int last : {kLastClassicProfile, kLastFirstFormatsProfile})
    if (whole_lines == 4L * last && number == whole_lines) earlier = last;
  if (whole_lines < 4L * kLastProfile && earlier == 0)
    throw TCatalogueError("The profile catalogue \"" + path + "\" is damaged: " +
                          CutFault(whole_lines, number > whole_lines) + ".");
  if (earlier != 0 && n > earlier)
    throw TCatalogueError("The profile catalogue \"" + path + "\" is of an earlier version: it holds the " +
                          std::to_string(earlier) + " first profiles and not " +
                          ProfileWords(n) + ".");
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
  // Today's formats offer the source's own size in every container.
  if (IsEstimatedRateProfile(s) && size.Count() >= 2 &&
      ((extension != ".mp4" && s <= 111) || IsFormatsProfile(s)))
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
    // Today's formats aim at a quality, not at the source's own bitrates.
    if (extension == ".mp4" || IsFormatsProfile(s)) {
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
  const bool source_quality = IsEstimatedRateProfile(s) && !IsDiscProfile(s) &&
                              !IsFormatsProfile(s) && extension != ".mp4" && file_mode;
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
