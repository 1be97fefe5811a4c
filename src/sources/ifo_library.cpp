#include "sources/ifo_library.h"

#include <algorithm>

#include "ifoinfo/ifoinfo.h"

namespace fp {
namespace {

int32_t Int32At(const uint8_t* bytes) {
  return static_cast<int32_t>(
      static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
      static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24);
}

int Seconds(const uint8_t* time) {
  return time[0] * 3600 + time[1] * 60 + time[2];
}

// The time to the frame. A disc counts its pictures as a time code of 25 or
// 30 a second, and NTSC's 30 are shown at 29.97: 00:00:07 and 24 frames are
// 234 pictures, 7.81 seconds. A time without a rate is whole seconds.
double ExactSeconds(const uint8_t* time) {
  const int rate = time[3] >> 6;
  const int frames = time[3] & 0x3f;
  if (rate == 1) return Seconds(time) + frames / 25.0;
  if (rate == 3) return (Seconds(time) * 30.0 + frames) * 1001.0 / 30000.0;
  return Seconds(time);
}

class TIfoLibrary : public IIfoLibrary {
 public:
  int32_t Open(const std::string& path) override { return ifoinfo::ifoOpen(path.c_str(), 0); }

  int32_t NumChains(int32_t handle) override { return ifoinfo::ifoGetNumPGCI(handle); }

  int32_t ChainInfo(int32_t handle, int32_t i, int& seconds) override {
    uint8_t time[ifoinfo::kIfoTimeSize] = {};
    const int32_t cells = ifoinfo::ifoGetPGCIInfo(handle, i, time);
    seconds = Seconds(time);
    return cells;
  }

  double ChainExactSeconds(int32_t handle, int32_t i) override {
    uint8_t time[ifoinfo::kIfoTimeSize] = {};
    ifoinfo::ifoGetPGCIInfo(handle, i, time);
    return ExactSeconds(time);
  }

  std::vector<TIfoCell> Cells(int32_t handle, int32_t i, int32_t count) override {
    if (count <= 0) return {};
    std::vector<uint8_t> records(static_cast<size_t>(count) * ifoinfo::kIfoCellRecordSize);
    const int32_t written = ifoinfo::ifoGetPGCICells(handle, i, records.data());
    std::vector<TIfoCell> cells;
    for (int32_t j = 0; j < std::min(count, written); ++j) {
      const uint8_t* r = records.data() + static_cast<size_t>(j) * ifoinfo::kIfoCellRecordSize;
      // Byte 11 the block type (1: an angle block), 12 the place in the
      // block (1 its first cell, 2 an inner, 3 its last): angles count on
      // from the block's first cell. An inner cell without a first before
      // it is taken for a first.
      int angle = 0;
      if (r[11] == 1 && r[12] >= 1 && r[12] <= 3) {
        const int before = cells.empty() ? 0 : cells.back().angle;
        angle = r[12] == 1 || before == 0 || before >= kMaxAngles ? 1 : before + 1;
      }
      cells.push_back({Int32At(r), Int32At(r + 4), Seconds(r + 13), ExactSeconds(r + 13), angle});
    }
    return cells;
  }

  std::vector<int> ChapterCells(int32_t handle, int32_t i, int32_t count) override {
    if (count <= 0) return {};
    std::vector<int32_t> first(static_cast<size_t>(count));
    const int32_t n = ifoinfo::ifoGetPGCIChapters(handle, i, first.data());
    std::vector<int> cells;
    for (int32_t k = 0; k < std::min(n, count); ++k)
      if (first[k] >= 0 && first[k] < count && (cells.empty() || first[k] > cells.back()))
        cells.push_back(first[k]);
    return cells;
  }

  std::string VideoDesc(int32_t handle) override { return ifoinfo::ifoGetVideoDesc(handle); }

  std::vector<std::string> AudioDescs(int32_t handle) override {
    std::vector<std::string> texts;
    for (int32_t i = 0, n = ifoinfo::ifoGetNumAudio(handle); i < n; ++i)
      texts.emplace_back(ifoinfo::ifoGetAudioDesc(handle, i));
    return texts;
  }

  std::vector<std::string> SubPictureDescs(int32_t handle) override {
    std::vector<std::string> texts;
    for (int32_t i = 0, n = ifoinfo::ifoGetNumSubPic(handle); i < n; ++i)
      texts.emplace_back(ifoinfo::ifoGetSubPicDesc(handle, i));
    return texts;
  }

  std::string ChainFile(int32_t handle, int32_t i) override {
    return ifoinfo::ifoGetPGCIFile(handle, i);
  }
};

}  // namespace

IIfoLibrary& IfoLibrary() {
  static TIfoLibrary library;
  return library;
}

}  // namespace fp
