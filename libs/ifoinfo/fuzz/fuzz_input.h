// The fuzz target's input format and the text form of its corpus, shared by
// the fuzz target, its corpus tool and the unit tests that replay the corpus.
//
// Byte 0 of an input picks what the library is handed. Bit 0 clear: the rest
// is VTS_nn_0.IFO. Bit 0 set: bytes 1-2 (big-endian) are the length of
// VIDEO_TS.IFO, which follows them, and the rest is a VTS_nn_0.IFO beside it.
// Bits 2-6 are nn - 1 (title sets 01 to 32). Bit 1 writes a .BUP copy beside
// each .IFO, as a disc has; with bit 7 as well the .IFO files are empty and
// only the .BUP copies hold the bytes. The seeds, byte 0 of 0 or 1, keep to
// one VTS_01_0.IFO.
//
// Corpus files are sparse hex text, so that the repository holds no binary:
// "size N", then lines "offset: hex bytes"; bytes not listed are zero; "#"
// starts a comment line.
#pragma once

#include <dirent.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "../listing.h"

namespace ifoinfo::fuzz {

inline bool WriteBytes(const std::string& path, const uint8_t* data, size_t size) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool ok = std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && ok;
}

// Writes one .ifo of the input, and its .BUP copy when asked.
inline bool WriteIfo(const std::string& folder, const std::string& stem, uint8_t mode,
                     const uint8_t* data, size_t size) {
  const bool backup = mode & 2, backup_only = backup && (mode & 0x80);
  if (!WriteBytes(folder + "/" + stem + ".IFO", data, backup_only ? 0 : size)) return false;
  return !backup || WriteBytes(folder + "/" + stem + ".BUP", data, size);
}

// Removes the files an earlier input left in folder.
inline void ClearFolder(const std::string& folder) {
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir))
      if (entry->d_name[0] != '.') std::remove((folder + "/" + entry->d_name).c_str());
    closedir(dir);
  }
}

// Writes the input's files into folder (emptied first); returns the path to
// hand over, or "" when the files cannot be written.
inline std::string WriteInput(const std::string& folder, const uint8_t* data, size_t size) {
  ClearFolder(folder);
  const uint8_t mode = size == 0 ? 0 : data[0];
  char stem[16];
  std::snprintf(stem, sizeof stem, "VTS_%02d_0", ((mode >> 2) & 0x1f) + 1);
  const std::string vts = folder + "/" + stem + ".IFO";
  if (!(mode & 1)) {
    size_t skip = size == 0 ? 0 : 1;
    return WriteIfo(folder, stem, mode, data + skip, size - skip) ? vts : "";
  }
  size_t length = size >= 3 ? (static_cast<size_t>(data[1]) << 8 | data[2]) : 0;
  size_t rest = size >= 3 ? size - 3 : 0;
  if (length > rest) length = rest;
  const uint8_t* body = data + (size >= 3 ? 3 : size);
  if (!WriteIfo(folder, "VIDEO_TS", mode, body, length) ||
      !WriteIfo(folder, stem, mode, body + length, rest - length))
    return "";
  return folder + "/VIDEO_TS.IFO";
}

inline bool DecodeSparseHex(const std::string& text, std::vector<uint8_t>& bytes) {
  std::istringstream lines(text);
  bytes.clear();
  bool sized = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    if (line.rfind("size ", 0) == 0) {
      std::string word;
      size_t size = 0;
      if (!(fields >> word >> size) || size > (1u << 24)) return false;
      bytes.assign(size, 0);
      sized = true;
      continue;
    }
    size_t colon = line.find(':');
    if (!sized || colon == std::string::npos) return false;
    size_t offset = std::stoul(line.substr(0, colon), nullptr, 16);
    std::istringstream hex(line.substr(colon + 1));
    for (std::string byte; hex >> byte; ++offset) {
      if (offset >= bytes.size()) return false;
      bytes[offset] = static_cast<uint8_t>(std::stoul(byte, nullptr, 16));
    }
  }
  return sized;
}

inline std::string EncodeSparseHex(const std::vector<uint8_t>& bytes, const std::string& comment) {
  std::string text = "# " + comment + "\nsize " + std::to_string(bytes.size()) + "\n";
  for (size_t line = 0; line < bytes.size(); line += 16) {
    size_t end = std::min(bytes.size(), line + 16);
    bool any = false;
    for (size_t k = line; k < end; ++k) any = any || bytes[k] != 0;
    if (!any) continue;
    char piece[16];
    std::snprintf(piece, sizeof piece, "%06zx:", line);
    text += piece;
    for (size_t k = line; k < end; ++k) {
      std::snprintf(piece, sizeof piece, " %02x", bytes[k]);
      text += piece;
    }
    text += "\n";
  }
  return text;
}

// "" when the listing keeps to its bounds and its parts agree.
inline std::string CheckListing(const TListing& listing) {
  if (listing.chains.size() > kMaxChains) return "too many chains";
  if (listing.audio.size() > 8) return "too many audio streams";
  if (listing.subpictures.size() > 32) return "too many sub-pictures";
  for (const TChain& chain : listing.chains) {
    if (chain.cells.size() > 255) return "too many cells";
    if (chain.ifo_path.empty()) return "a chain without its .ifo";
    // Chapters start at cells the chain has, in order.
    for (size_t k = 0; k < chain.chapter_cells.size(); ++k)
      if (chain.chapter_cells[k] < (k == 0 ? 0 : chain.chapter_cells[k - 1] + 1) ||
          static_cast<size_t>(chain.chapter_cells[k]) >= chain.cells.size())
        return "a chapter at a cell the chain does not have";
  }
  return "";
}

}  // namespace ifoinfo::fuzz
