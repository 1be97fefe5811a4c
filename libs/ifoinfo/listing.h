// What ifoOpen keeps of one .ifo file: a copy of everything the calls report,
// so that libdvdread's handles are closed again before ifoOpen returns.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ifoinfo {

struct TTime {
  uint8_t hours = 0;
  uint8_t minutes = 0;
  uint8_t seconds = 0;
  uint8_t frames = 0;
  uint8_t rate = 0;  // as the disc codes it: 1 for 25 frames a second, 3 for 29.97
};

struct TCell {
  int32_t first_sector = 0;
  int32_t last_sector = 0;
  uint16_t vob_id = 0;
  uint8_t cell_id = 0;
  uint8_t block_type = 0;
  uint8_t block_mode = 0;
  TTime time;
};

struct TChain {
  TTime time;
  std::vector<TCell> cells;
  // The cells (from 0) its chapters start with; empty when the disc tells
  // no programs.
  std::vector<int32_t> chapter_cells;
  std::string ifo_path;  // the title set's .ifo
  std::string video;     // the title set's video description
};

struct TListing {
  std::vector<TChain> chains;
  std::vector<std::string> audio;
  std::vector<std::string> subpictures;
  std::string video;  // of the title set the streams come from
};

// Real discs stay far below these; a damaged file cannot make the listing
// grow past them.
constexpr size_t kMaxTitles = 99;
constexpr size_t kMaxChains = 2000;

// Reads VIDEO_TS.IFO or VTS_nn_0.IFO (any letter case, .IFO or .BUP), a disc
// image (".iso": the disc, as its VIDEO_TS.IFO), or a title set inside one
// ("disc.iso/VIDEO_TS/VTS_01_0.IFO"); nothing when the file is not one of
// them or libdvdread cannot read it.
std::optional<TListing> ReadListing(const std::string& path);

}  // namespace ifoinfo
