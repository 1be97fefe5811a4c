#include <cstdio>
#include <limits>

#include "vts.h"

namespace vts {
namespace {

constexpr std::string_view kScheme = "vts://";
constexpr std::string_view kGrammar = "vts://NN*start*end*audio*sub*/root";

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

std::string Quoted(std::string_view text) {
  return "\"" + OneLine(text) + "\"";
}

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
  if (text == "0") {
    id = 0;
    return "";
  }
  int high = text.size() == 4 ? HexDigit(text[2]) : -1;
  int low = text.size() == 4 ? HexDigit(text[3]) : -1;
  if (text.size() != 4 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X') || high < 0 ||
      low < 0)
    return std::string(what) + " id " + Quoted(text) + " is neither 0 nor like 0x80";
  id = high * 16 + low;
  if (!fits(id)) return std::string(what) + " id " + Quoted(text) + " names no " + what + " stream";
  return "";
}

}  // namespace

std::string OneLine(std::string_view text) {
  std::string line;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7f) {
      line += c;
      continue;
    }
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
    line += escaped;
  }
  return line;
}

bool IsAddress(std::string_view text) {
  return text.substr(0, kScheme.size()) == kScheme;
}

std::string StreamIdText(int id) {
  char text[8];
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
  if (!AllDigits(vts) || vts.size() > 2 || (a.title_set = std::stoi(std::string(vts))) < 1)
    return "the title set " + Quoted(vts) + " is not a number from 01 to 99";
  if (std::string e = ParseSector(fields[1], "the start", a.start_sector); !e.empty()) return e;
  if (std::string e = ParseSector(fields[2], "the end", a.end_sector); !e.empty()) return e;
  if (a.end_sector < a.start_sector)
    return "the end sector " + std::to_string(a.end_sector) + " comes before the start sector " +
           std::to_string(a.start_sector);
  if (std::string e = ParseStreamId(fields[3], "audio", IsAudioStreamId, a.audio_id); !e.empty())
    return "the " + e;
  if (std::string e =
          ParseStreamId(fields[4], "sub-picture", IsSubPictureStreamId, a.subpicture_id);
      !e.empty())
    return "the " + e;
  a.root = std::string(rest);
  address = std::move(a);
  return "";
}

}  // namespace vts
