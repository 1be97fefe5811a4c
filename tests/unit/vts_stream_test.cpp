// Reading a sector range of a title set's VOBs as a byte stream.
#include <gtest/gtest.h>
#include <unistd.h>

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

// The "colours" disc: its VOB, its cells, and copies of it to patch.
struct TColours {
  std::string root = fp::fixtures::DvdFolder("colours");
  std::string vob;
  std::vector<TCellRange> cells;

  TColours() {
    std::ifstream in(root + "/VIDEO_TS/VTS_01_1.VOB", std::ios::binary);
    vob.assign(std::istreambuf_iterator<char>(in), {});
    int32_t h = ifoinfo::ifoOpen((root + "/VIDEO_TS/VTS_01_0.IFO").c_str(), 0);
    uint8_t time[4];
    const int n = ifoinfo::ifoGetPGCIInfo(h, 0, time);
    std::vector<uint8_t> records(n * 17);
    ifoinfo::ifoGetPGCICells(h, 0, records.data());
    for (int j = 0; j < n; ++j) {
      const uint8_t* r = records.data() + j * 17;
      cells.push_back(
          {r[0] | r[1] << 8 | r[2] << 16 | r[3] << 24, r[4] | r[5] << 8 | r[6] << 16 | r[7] << 24});
    }
  }

  std::string Sectors(const TCellRange& range) const {
    return vob.substr(range.first * vts::kSectorSize,
                      (range.last - range.first + 1) * vts::kSectorSize);
  }
};

// A copy of a disc folder under the test's own temporary folder.
class TDiscCopy {
 public:
  explicit TDiscCopy(const std::string& from) {
    path_ = std::filesystem::temp_directory_path() /
            ("vts-stream-" + std::to_string(getpid()) + "-" + std::to_string(counter_++));
    std::filesystem::remove_all(path_);
    std::filesystem::copy(from, path_, std::filesystem::copy_options::recursive);
  }
  ~TDiscCopy() { std::filesystem::remove_all(path_); }
  std::string Root() const { return path_.string(); }
  std::string File(const std::string& name) const { return (path_ / "VIDEO_TS" / name).string(); }

  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  }

 private:
  std::filesystem::path path_;
  static inline int counter_ = 0;
};

uint32_t U32(const std::string& bytes, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) << 24 |
         static_cast<uint8_t>(bytes[at + 1]) << 16 | static_cast<uint8_t>(bytes[at + 2]) << 8 |
         static_cast<uint8_t>(bytes[at + 3]);
}

void PutU32(std::string& bytes, size_t at, uint32_t value) {
  for (int k = 0; k < 4; ++k) bytes[at + k] = static_cast<char>(value >> (24 - 8 * k));
}

// The PTS of the first video packet that has one, in 90 kHz ticks; -1 if none.
int64_t FirstVideoPts(const std::string& bytes) {
  for (size_t at = 0; at + vts::kSectorSize <= bytes.size(); at += vts::kSectorSize) {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data() + at + 14);
    if (p[3] != 0xE0 || (p[7] & 0x80) == 0) continue;
    const uint8_t* t = p + 9;
    return (int64_t{t[0]} >> 1 & 7) << 30 | int64_t{t[1]} << 22 | (int64_t{t[2]} >> 1) << 15 |
           int64_t{t[3]} << 7 | t[4] >> 1;
  }
  return -1;
}

// Where a navigation pack's VOBU shows its pictures (PCI start and end).
constexpr size_t kNavStart = 57, kNavEnd = 61;
// The DSI's VOBU end and next VOBU, relative to the pack.
constexpr size_t kNavVobuEnd = 1039, kNavNextVobu = 1345;

// Runs read one after the other, each going on in time where the one before
// ends: the first run's bytes as they are, the next one's clock moved on.
TEST(VtsStream, ReadsRunsInTurnEachGoingOnInTime) {
  TColours disc;
  ASSERT_EQ(disc.cells.size(), 4u);
  const TCellRange blue = disc.cells[2], red = disc.cells[0];
  vts::TTitleStream s;
  const std::string address = "vts://01*" + std::to_string(blue.first) + "," +
                              std::to_string(red.first) + "*" + std::to_string(blue.last) + "," +
                              std::to_string(red.last) + "*0x80*0*/" + disc.root;
  ASSERT_EQ(s.Open(address), "");
  const std::string first = disc.Sectors(blue), second = disc.Sectors(red);
  ASSERT_EQ(s.Size(), static_cast<int64_t>(first.size() + second.size()));
  const std::string got = ReadAll(s, 3000);
  ASSERT_EQ(got.size(), first.size() + second.size());
  EXPECT_TRUE(got.substr(0, first.size()) == first) << "the first run reads as it is";
  const std::string moved = got.substr(first.size());
  // What navigation packs carry is left alone, their pack clock moves on;
  // the blue cell's last one tells where it ends.
  EXPECT_TRUE(moved.substr(14, vts::kSectorSize - 14) == second.substr(14, vts::kSectorSize - 14));
  EXPECT_FALSE(moved.substr(4, 6) == second.substr(4, 6));
  size_t last_nav = first.size() - vts::kSectorSize;
  while (U32(first, last_nav + 38) != 0x000001BF) last_nav -= vts::kSectorSize;
  const int64_t offset = int64_t{U32(first, last_nav + kNavEnd)} - U32(second, kNavStart);
  EXPECT_EQ(FirstVideoPts(moved), FirstVideoPts(second) + offset);
  EXPECT_NE(offset, 0);
}

// A cell of an interleaved block reads only its own VOBUs, as its
// navigation packs lead from one to the next; here the red cell's first pack
// is made to skip the VOBU after it.
TEST(VtsStream, AnInterleavedCellReadsOnlyItsOwnUnits) {
  TColours disc;
  const TCellRange red = disc.cells[0];
  TDiscCopy copy(disc.root);
  std::string vob = TDiscCopy::Read(copy.File("VTS_01_1.VOB"));
  const size_t nav = red.first * vts::kSectorSize;
  const uint32_t first_end = U32(vob, nav + kNavVobuEnd);
  const size_t second = nav + (first_end + 1) * vts::kSectorSize;
  const uint32_t second_end = U32(vob, second + kNavVobuEnd);
  const uint32_t skip = first_end + 1 + second_end + 1;  // to the third VOBU
  PutU32(vob, nav + kNavNextVobu, 0x80000000u | skip);
  TDiscCopy::Write(copy.File("VTS_01_1.VOB"), vob);
  // Cell 1 of the chain marked interleaved, in the .IFO and its backup.
  std::string ifo = TDiscCopy::Read(copy.File("VTS_01_0.IFO"));
  const size_t table = U32(ifo, 0xCC) * 2048;
  const size_t chain = table + U32(ifo, table + 12);
  const size_t playback = chain + (static_cast<uint8_t>(ifo[chain + 0xE8]) << 8 |
                                   static_cast<uint8_t>(ifo[chain + 0xE9]));
  ASSERT_EQ(U32(ifo, playback + 8), static_cast<uint32_t>(red.first));
  ifo[playback] = static_cast<char>(ifo[playback] | 0x04);
  TDiscCopy::Write(copy.File("VTS_01_0.IFO"), ifo);
  TDiscCopy::Write(copy.File("VTS_01_0.BUP"), ifo);

  vts::TTitleStream s;
  ASSERT_EQ(s.Open("vts://01*" + std::to_string(red.first) + "*" + std::to_string(red.last) +
                   "*0x80*0*/" + copy.Root()),
            "");
  const std::string own = vob.substr(nav, (first_end + 1) * vts::kSectorSize) +
                          vob.substr(nav + skip * vts::kSectorSize,
                                     (red.last - red.first + 1 - skip) * vts::kSectorSize);
  ASSERT_EQ(s.Size(), static_cast<int64_t>(own.size()));
  EXPECT_TRUE(ReadAll(s, 1 << 20) == own);
}

// Scrambled packs: at the start the stream does not open; further on the
// read that meets them fails, after what came before.
TEST(VtsStream, ScrambledSectorsAreAnEncryptedDisc) {
  const std::string scrambled = fp::fixtures::DvdFolder("colours_scrambled");
  vts::TTitleStream at_start;
  const std::string error = at_start.Open("vts://01*0*2000*0x80*0*/" + scrambled);
  EXPECT_EQ(error.rfind(std::string(vts::kEncrypted) + ": sector 1 of title set 01", 0), 0u)
      << error;
  EXPECT_EQ(at_start.Size(), 0);

  // The colours disc scrambled from sector 1000 on.
  TColours disc;
  TDiscCopy copy(disc.root);
  std::string vob = disc.vob;
  const std::string with = TDiscCopy::Read(scrambled + "/VIDEO_TS/VTS_01_1.VOB");
  vob.replace(1000 * vts::kSectorSize, std::string::npos, with.substr(1000 * vts::kSectorSize));
  TDiscCopy::Write(copy.File("VTS_01_1.VOB"), vob);
  vts::TTitleStream later;
  ASSERT_EQ(later.Open("vts://01*0*2000*0x80*0*/" + copy.Root()), "");
  std::string buffer(1 << 20, '\0');
  int64_t total = 0;
  for (int64_t n; (n = later.Read(buffer.data(), 3000)) > 0;) total += n;
  EXPECT_GE(total, 999 * vts::kSectorSize);
  EXPECT_LT(total, 1001 * vts::kSectorSize);
  EXPECT_EQ(later.Read(buffer.data(), 3000), -1);
  EXPECT_EQ(later.Error().rfind(std::string(vts::kEncrypted) + ": sector 10", 0), 0u)
      << later.Error();
}

}  // namespace