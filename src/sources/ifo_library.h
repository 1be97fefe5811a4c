// The calls the DVD listing makes of the DVD information library, behind an
// interface so that tests can hand it discs no authoring tool makes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fp {

// A disc's angle block has at most nine angles.
constexpr int kMaxAngles = 9;

// A cell of a chain: its sectors and playing time in whole seconds.
struct TIfoCell {
  int32_t start_sector = 0;
  int32_t end_sector = 0;
  int seconds = 0;
  double exact_seconds = 0;  // with its frames; 0 when the library tells none
  // Of an angle block, the angle it shows (1 the block's first cell), each
  // played only when its angle is chosen; 0 outside a block.
  int angle = 0;
};

class IIfoLibrary {
 public:
  virtual ~IIfoLibrary() = default;

  // A handle, or 0 when the file cannot be read.
  virtual int32_t Open(const std::string& path) = 0;
  virtual int32_t NumChains(int32_t handle) = 0;
  // Chain i's playing time in whole seconds and its cell count.
  virtual int32_t ChainInfo(int32_t handle, int32_t i, int& seconds) = 0;
  // Chain i's playing time with its frames; 0 when the library tells none.
  virtual double ChainExactSeconds(int32_t, int32_t) { return 0; }
  // Chain i's cells; count is what ChainInfo reported.
  virtual std::vector<TIfoCell> Cells(int32_t handle, int32_t i, int32_t count) = 0;
  // The cells (from 0, ascending) that chain i's chapters (the disc's
  // programs) start with; count is what ChainInfo reported. Empty when the
  // library tells none: each cell is then a chapter of its own.
  virtual std::vector<int> ChapterCells(int32_t, int32_t, int32_t) { return {}; }
  virtual std::string VideoDesc(int32_t handle) = 0;
  virtual std::vector<std::string> AudioDescs(int32_t handle) = 0;
  virtual std::vector<std::string> SubPictureDescs(int32_t handle) = 0;
  // The .ifo of the title set chain i comes from.
  virtual std::string ChainFile(int32_t handle, int32_t i) = 0;
};

// The library itself.
IIfoLibrary& IfoLibrary();

}  // namespace fp
