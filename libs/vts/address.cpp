/*
 * Reads and writes DVD source addresses of the form shown in kGrammar. Such an address holds a
 * title set from 01 to 99, comma lists of start and end sectors paired into runs, an audio and a
 * sub-picture stream id (0 for none) and a root folder. ParseAddress returns "" and fills the
 * address only on success; otherwise it returns a one-line message and leaves the address as it
 * was. AddressText writes the same form back, so a parsed address reads back unchanged. Further
 * helpers format stream ids, join touching runs and describe runs for messages.
 */
#include <cstdio>
#include <limits>

#include "names/escape.h"
#include "vts.h"

namespace vts {
namespace {

constexpr std::string_view kScheme = "vts://";
// Quoted in the messages of a malformed address.
constexpr std::string_view kGrammar = "vts://NN*start*end*audio*sub*/root";

// Empty text is false, so an empty field is rejected. Signs and spaces are never digits.
bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// OneLine keeps every message on a single line, whatever the text holds.
std::string Quoted(std::string_view text) {
  return "\"" + OneLine(text) + "\"";
}

// The bound is checked after each digit, so the int64 never overflows: "2147483648" fails at its
// last digit. Leading zeros are allowed ("007" is 7). sector is left unchanged on any error.
std::string ParseSector(std::string_view text, const char* what, int32_t& sector) {
  if (!AllDigits(text)) return std::string(what) + " sector " + Quoted(text) + " is not a number";
  int64_t value = 0;
  for (char c : text) {
    value = value * 10 + (c - '0');
    if (value > std::numeric_limits<int32_t>::max())
      return std::string(what) + " sector " + Quoted(text) + " is too large";
  }
  sector = static_cast<int32_t>(value);
  return "";
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "0", or "0x" and two hex digits.
std::string ParseStreamId(std::string_view text, const char* what, bool (*fits)(int), int& id) {
  // Anything other than "0" must be exactly 0x or 0X and two hex digits; "00" and "0x8" are
  // rejected. "0x8a" gives 8*16+10 = 138, which passes IsAudioStreamId.
  if (text == "0") {
    id = 0;
    return "";
  }
  // The digits are read only when the size is 4, so text[2] and text[3] are in range.
  int high = text.size() == 4 ? HexDigit(text[2]) : -1;
  int low = text.size() == 4 ? HexDigit(text[3]) : -1;
  if (text.size() != 4 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X') || high < 0 ||
      low < 0)
    return std::string(what) + " id " + Quoted(text) + " is neither 0 nor like 0x80";
  id = high * 16 + low;
  if (!fits(id)) return std::string(what) + " id " + Quoted(text) + " names no " + what + " stream";
  return "";
}

// Always at least one piece: "" gives one empty piece, and "1,,2" gives "1", "", "2". ParseSector
// then rejects the empty pieces.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  for (;;) {
    size_t at = text.find(separator);
    pieces.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return pieces;
    text.remove_prefix(at + 1);
  }
}

// The start and end fields: one sector each, or lists of as many.
std::string ParseRuns(std::string_view starts, std::string_view ends,
                      std::vector<TSectorRun>& runs) {
  std::vector<std::string_view> first = Split(starts, ',');
  std::vector<std::string_view> last = Split(ends, ',');
  // The cap is checked before any number is parsed.
  if (first.size() > kMaxRuns || last.size() > kMaxRuns)
    return "the DVD address names more than " + std::to_string(kMaxRuns) + " runs of sectors";
  std::vector<TSectorRun> read(first.size());
  for (size_t k = 0; k < read.size(); ++k)
    if (std::string e = ParseSector(first[k], "the start", read[k].first); !e.empty()) return e;
  // Every end sector is parsed, so a bad number is reported before a count mismatch. End sectors
  // past the number of starts are checked but not kept.
  for (size_t k = 0; k < last.size(); ++k) {
    int32_t sector = 0;
    if (std::string e = ParseSector(last[k], "the end", sector); !e.empty()) return e;
    if (k < read.size()) read[k].last = sector;
  }
  if (first.size() != last.size())
    return "the DVD address has " + std::to_string(first.size()) + " start sectors but " +
           std::to_string(last.size()) + " end sectors";
  // A run of one sector (end equal to start) is allowed.
  for (const TSectorRun& run : read)
    if (run.last < run.first)
      return "the end sector " + std::to_string(run.last) + " comes before the start sector " +
             std::to_string(run.first);
  // runs is set only when every check has passed.
  runs = std::move(read);
  return "";
}

// The member pointer picks first or last, so one loop writes either comma list.
std::string Sectors(const std::vector<TSectorRun>& runs, int32_t TSectorRun::*which) {
  std::string text;
  for (const TSectorRun& run : runs) {
    if (!text.empty()) text += ",";
    text += std::to_string(run.*which);
  }
  return text;
}

}  // namespace

// Runs {10,20} and {30,40} give "10,30*20,40".
std::string RunsText(const std::vector<TSectorRun>& runs) {
  return Sectors(runs, &TSectorRun::first) + "*" + Sectors(runs, &TSectorRun::last);
}

// The title set is padded to two digits (5 gives "05"), and a stream id of 0 is written as a plain
// "0".
std::string AddressText(const TAddress& a) {
  const auto id = [](int value) { return value == 0 ? std::string("0") : StreamIdText(value); };
  char title_set[8];
  std::snprintf(title_set, sizeof title_set, "%02d", a.title_set);
  return std::string(kScheme) + title_set + "*" + RunsText(a.runs) + "*" + id(a.audio_id) + "*" +
         id(a.subpicture_id) + "*/" + a.root;
}

// A run that starts one past the previous run's last sector is merged into it: {1,5},{6,9},{20,25}
// become {1,9},{20,25}. Runs are not sorted first. The int64 keeps last + 1 from overflowing at
// the int32 limit.
std::vector<TSectorRun> JoinedRuns(const std::vector<TSectorRun>& runs) {
  std::vector<TSectorRun> joined;
  for (const TSectorRun& run : runs) {
    if (!joined.empty() && int64_t{joined.back().last} + 1 == run.first)
      joined.back().last = run.last;
    else
      joined.push_back(run);
  }
  return joined;
}

// For example "sectors 1..9, 20..25"; an empty list gives just "sectors ".
std::string RunsDescription(const std::vector<TSectorRun>& runs) {
  std::string text = "sectors ";
  for (size_t k = 0; k < runs.size(); ++k)
    text += (k ? ", " : "") + std::to_string(runs[k].first) + ".." + std::to_string(runs[k].last);
  return text;
}

std::string OneLine(std::string_view text) {
  return names::PrintableText(text);
}

bool IsAddress(std::string_view text) {
  // The scheme test is case-sensitive. substr keeps text shorter than the scheme in range.
  return text.substr(0, kScheme.size()) == kScheme;
}

std::string StreamIdText(int id) {
  char text[8];
  // Only the low byte is written, in upper case: 0x1A0 gives "0xA0".
  std::snprintf(text, sizeof text, "0x%02X", id & 0xff);
  return text;
}

bool IsAudioStreamId(int id) {
  return (id >= 0x80 && id <= 0x8F) || (id >= 0xA0 && id <= 0xA7) || (id >= 0xC0 && id <= 0xDF);
}

bool IsSubPictureStreamId(int id) {
  return id >= 0x20 && id <= 0x3F;
}

std::string ParseAddress(std::string_view text, TAddress& address) {
  if (!IsAddress(text)) return "a DVD address starts with " + std::string(kScheme);
  std::string_view rest = text.substr(kScheme.size());
  // Five fields end in "*"; the root may hold any character, "*" too.
  std::string_view fields[5];
  // Each field ends at its first '*', so no field can hold one. Only the root can.
  for (std::string_view& field : fields) {
    size_t star = rest.find('*');
    if (star == std::string_view::npos)
      return "the DVD address has too few fields (" + std::string(kGrammar) + ")";
    field = rest.substr(0, star);
    rest.remove_prefix(star + 1);
  }
  if (rest.empty() || rest[0] != '/')
    return "the DVD address has no root folder after \"*/\" (" + std::string(kGrammar) + ")";
  rest.remove_prefix(1);
  if (rest.empty()) return "the DVD address has an empty root folder";

  TAddress a;
  std::string_view vts = fields[0];
  // One or two digits, not zero: "7" and "07" both give 7, and "00" is rejected. stoi only ever
  // sees one or two digits.
  if (!AllDigits(vts) || vts.size() > 2 || (a.title_set = std::stoi(std::string(vts))) < 1)
    return "the title set " + Quoted(vts) + " is not a number from 01 to 99";
  if (std::string e = ParseRuns(fields[1], fields[2], a.runs); !e.empty()) return e;
  if (std::string e = ParseStreamId(fields[3], "audio", IsAudioStreamId, a.audio_id); !e.empty())
    return "the " + e;
  if (std::string e =
          ParseStreamId(fields[4], "sub-picture", IsSubPictureStreamId, a.subpicture_id);
      !e.empty())
    return "the " + e;
  a.root = std::string(rest);
  // a is built apart, so address changes only once every field has parsed.
  address = std::move(a);
  return "";
}

}  // namespace vts
