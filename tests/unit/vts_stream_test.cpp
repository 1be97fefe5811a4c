// Reading a sector range of a title set's VOBs as a byte stream.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "fixtures/dvd_fixture.h"
#include "ifoinfo/ifoinfo.h"
#include "vts/vts.h"

namespace {

std::string Root() {
  return fp::fixtures::DvdFolder("two_sets");
}

std::string VobBytes(int title_set) {
  std::ifstream in(Root() + "/VIDEO_TS/VTS_0" + std::to_string(title_set) + "_1.VOB",
                   std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Sectors of title set 1's cells, from the listing.
struct TCellRange {
  int32_t first, last;
};
std::vector<TCellRange> Cells(int title_set, int chain) {
  std::string ifo = Root() + "/VIDEO_TS/VTS_0" + std::to_string(title_set) + "_0.IFO";
  int32_t h = ifoinfo::ifoOpen(ifo.c_str(), 0);
  uint8_t time[4];
  int n = ifoinfo::ifoGetPGCIInfo(h, chain, time);
  std::vector<uint8_t> records(n * 17);
  ifoinfo::ifoGetPGCICells(h, chain, records.data());
  std::vector<TCellRange> cells;
  for (int j = 0; j < n; ++j) {
    const uint8_t* r = records.data() + j * 17;
    cells.push_back(
        {r[0] | r[1] << 8 | r[2] << 16 | r[3] << 24, r[4] | r[5] << 8 | r[6] << 16 | r[7] << 24});
  }
  return cells;
}

std::string Address(int title_set, int32_t first, int32_t last, const std::string& root = Root()) {
  return "vts://0" + std::to_string(title_set) + "*" + std::to_string(first) + "*" +
         std::to_string(last) + "*0x80*0*/" + root;
}

std::string ReadAll(vts::TTitleStream& s, int64_t chunk) {
  std::string out, buffer(static_cast<size_t>(chunk), '\0');
  for (int64_t n; (n = s.Read(buffer.data(), chunk)) > 0;) out.append(buffer.data(), n);
  return out;
}

TEST(VtsStream, ReadsExactlyTheRangesBytes) {
  std::string vob = VobBytes(1);
  std::vector<TCellRange> cells = Cells(1, 0);
  ASSERT_EQ(cells.size(), 3u);
  // A chapter in the middle, in whole sectors and in odd pieces.
  for (int64_t chunk : {int64_t{1} << 20, int64_t{1000}, int64_t{2049}}) {
    vts::TTitleStream s;
    ASSERT_EQ(s.Open(Address(1, cells[1].first, cells[1].last)), "");
    int64_t size = (cells[1].last - cells[1].first + 1) * vts::kSectorSize;
    ASSERT_EQ(s.Size(), size);
    std::string got = ReadAll(s, chunk);
    ASSERT_EQ(got.size(), static_cast<size_t>(size)) << chunk;
    EXPECT_TRUE(got == vob.substr(cells[1].first * vts::kSectorSize, size)) << chunk;
    EXPECT_EQ(s.Read(got.data(), 10), 0) << "at the end";
  }
}

TEST(VtsStream, SeeksAnywhereInTheRange) {
  std::string vob = VobBytes(1);
  std::vector<TCellRange> cells = Cells(1, 0);
  vts::TTitleStream s;
  ASSERT_EQ(s.Open(Address(1, cells[0].first, cells[2].last)), "");
  std::string base = vob.substr(cells[0].first * vts::kSectorSize, s.Size());
  std::mt19937_64 random(3);
  std::vector<int64_t> offsets = {0, 1, 2047, 2048, s.Size() - 1, s.Size() - 100};
  for (int k = 0; k < 20; ++k) offsets.push_back(static_cast<int64_t>(random() % s.Size()));
  char buffer[5000];
  for (int64_t offset : offsets) {
    ASSERT_EQ(s.Seek(offset), offset);
    EXPECT_EQ(s.Tell(), offset);
    int64_t n = s.Read(buffer, sizeof buffer);
    ASSERT_EQ(n, std::min<int64_t>(sizeof buffer, s.Size() - offset)) << offset;
    EXPECT_TRUE(std::string(buffer, n) == base.substr(offset, n)) << offset;
  }
  EXPECT_EQ(s.Seek(s.Size()), s.Size());
  EXPECT_EQ(s.Read(buffer, 1), 0);
  EXPECT_EQ(s.Seek(s.Size() + 1), -1);
  EXPECT_EQ(s.Seek(-1), -1);
}

TEST(VtsStream, RefusesWhatItCannotRead) {
  std::vector<TCellRange> cells = Cells(1, 0);
  int64_t sectors = static_cast<int64_t>(VobBytes(1).size()) / vts::kSectorSize;
  struct TCase {
    std::string address;
    const char* says;
  };
  std::string bare = fp::fixtures::DvdFolder("ifo_only");
  for (const TCase& c : {
           TCase{Address(1, 0, static_cast<int32_t>(sectors)), "past the end of title set 01"},
           TCase{Address(1, 0, static_cast<int32_t>(sectors) - 1), ""},
           TCase{Address(3, 0, 10), "title set 03 has no title VOBs"},
           TCase{Address(1, 0, 10, bare), "title set 01 has no title VOBs"},
           TCase{Address(1, 0, 10, Root() + "/missing"), "there is no DVD folder"},
           // A file is read as a disc image, and this one holds no disc.
           TCase{Address(1, 0, 10, Root() + "/VIDEO_TS/VTS_01_1.VOB"),
                 "title set 01 has no title VOBs"},
           TCase{"vts://01*5*1*0*0*//x", "comes before"},
       }) {
    vts::TTitleStream s;
    std::string error = s.Open(c.address);
    if (*c.says == 0) {
      EXPECT_EQ(error, "") << c.address;
      continue;
    }
    EXPECT_NE(error.find(c.says), std::string::npos) << c.address << ": " << error;
    EXPECT_EQ(s.Error(), error);
    char byte;
    EXPECT_EQ(s.Read(&byte, 1), 0);
    EXPECT_EQ(s.Size(), 0);
  }
}

// Sub-picture packets come only where a subtitle starts: in the first
// chapter, not in the second.
TEST(VtsStream, FindsStreamsWithinTheLimit) {
  std::vector<TCellRange> cells = Cells(1, 0);
  vts::TTitleStream first, second;
  ASSERT_EQ(first.Open(Address(1, cells[0].first, cells[0].last)), "");
  ASSERT_EQ(second.Open(Address(1, cells[1].first, cells[1].last)), "");
  first.Seek(12345);
  int64_t at = first.FindStream(0x20, first.Size());
  ASSERT_GT(at, 0);
  EXPECT_EQ(at % vts::kSectorSize, 0);
  EXPECT_EQ(first.Tell(), 12345) << "looking keeps the position";
  EXPECT_EQ(first.FindStream(0x20, at), -1) << "not within the limit";
  EXPECT_EQ(first.FindStream(0x20, at + vts::kSectorSize), at);
  EXPECT_EQ(second.FindStream(0x20, second.Size()), -1);
  for (int id : {0xE0, 0x80, 0xC0}) EXPECT_GE(second.FindStream(id, second.Size()), 0) << id;
  EXPECT_EQ(second.FindStream(0x81, second.Size()), -1);
}

TEST(VtsStream, SubPicturePaletteOfTheChainHoldingTheStart) {
  std::vector<TCellRange> cells = Cells(1, 0);
  vts::TTitleStream s;
  ASSERT_EQ(s.Open(Address(1, cells[1].first, cells[1].last)), "");
  std::vector<uint32_t> palette = s.SubPicturePalette();
  ASSERT_EQ(palette.size(), 16u);
  // spumux made the subtitle's box white.
  EXPECT_NE(std::find(palette.begin(), palette.end(), 0xFFFFFFu), palette.end());
}

}  // namespace
