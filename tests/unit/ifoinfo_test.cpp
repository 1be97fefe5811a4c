// The DVD information library against libdvdread's own reading of the
// generated disc, its record layouts, and damaged .ifo files.
#include "ifoinfo/ifoinfo.h"

#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdarg>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <thread>

#include "fixtures/dvd_fixture.h"
#include "fixtures/fixtures.h"
#include "fixtures/pressed_discs.h"
#include "ifoinfo/fuzz/fuzz_input.h"
#include "vts/vts.h"

namespace {

namespace fs = std::filesystem;

// The VIDEO_TS folder of the generated two_sets fixture.
std::string VideoTs() {
  return fp::fixtures::DvdFolder("two_sets") + "/VIDEO_TS";
}

// Builds the name for a single-digit title set only; for example, Vts(2) ends in "/VTS_02_0.IFO".
std::string Vts(int n) {
  return VideoTs() + "/VTS_0" + std::to_string(n) + "_0.IFO";
}

// Turns a BCD byte into its value; for example, 0x59 gives 5*10+9 = 59.
int Bcd(uint8_t v) {
  return (v >> 4) * 10 + (v & 0x0f);
}

// libdvdread's own view of the disc, opened the plain way.
class TLibdvdread {
 public:
  TLibdvdread() {
    // The callback swallows every libdvdread log message; dvd_ stays null if the folder cannot be
    // opened.
    static const dvd_logger_cb quiet = {[](void*, dvd_logger_level_t, const char*, va_list) {}};
    dvd_ = DVDOpen2(nullptr, &quiet, fp::fixtures::DvdFolder("two_sets").c_str());
  }
  ~TLibdvdread() {
    // Every handle that Ifo returned is closed before the reader it came from.
    for (ifo_handle_t* ifo : open_) ifoClose(ifo);
    if (dvd_) DVDClose(dvd_);
  }
  // Title set 0 opens the disc's VIDEO_TS information; only non-null handles are kept for closing.
  ifo_handle_t* Ifo(int title_set) {
    ifo_handle_t* ifo = ::ifoOpen(dvd_, title_set);
    if (ifo) open_.push_back(ifo);
    return ifo;
  }

 private:
  dvd_reader_t* dvd_ = nullptr;
  std::vector<ifo_handle_t*> open_;
};

// One chain as the library reports it, with its records decoded by hand.
struct TChainView {
  // Number of cells in the chain, as ifoGetPGCIInfo returns it.
  int cells = 0;
  // Playing time as four bytes: hours, minutes and seconds in plain binary, then one more byte.
  uint8_t time[4] = {};
  // Cell records laid end to end, kIfoCellRecordSize bytes per cell.
  std::vector<uint8_t> records;
  // Path of the .ifo the chain was read from.
  std::string ifo;

  // Reads a little-endian int32 at byte at of cell cell's record; for example, bytes 01 02 00 00
  // give 513. The top byte is widened to unsigned before the shift so that the shift by 24 cannot
  // overflow a signed int.
  int32_t Int32(int cell, int at) const {
    const uint8_t* p = records.data() + cell * ifoinfo::kIfoCellRecordSize + at;
    return static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24);
  }
  uint8_t Byte(int cell, int at) const { return records[cell * ifoinfo::kIfoCellRecordSize + at]; }
};

// The cell count must come first, because it sizes the buffer that ifoGetPGCICells then fills.
TChainView View(int32_t handle, int i) {
  TChainView v;
  v.cells = ifoinfo::ifoGetPGCIInfo(handle, i, v.time);
  v.records.assign(v.cells * ifoinfo::kIfoCellRecordSize, 0);
  ifoinfo::ifoGetPGCICells(handle, i, v.records.data());
  v.ifo = ifoinfo::ifoGetPGCIFile(handle, i);
  return v;
}

// The chain's times and cells equal libdvdread's program chain.
void ExpectSameChain(const TChainView& v, const pgc_t& pgc) {
  // The library gives binary times and libdvdread gives BCD, so libdvdread's side is decoded; the
  // fourth time byte is not compared.
  EXPECT_EQ(v.time[0], Bcd(pgc.playback_time.hour));
  EXPECT_EQ(v.time[1], Bcd(pgc.playback_time.minute));
  EXPECT_EQ(v.time[2], Bcd(pgc.playback_time.second));
  ASSERT_EQ(v.cells, pgc.nr_of_cells);
  for (int j = 0; j < v.cells; ++j) {
    const cell_playback_t& cell = pgc.cell_playback[j];
    // Offsets 0 and 4 of a record hold the first and last sector, and bytes 13 to 15 hold the
    // cell's hours, minutes and seconds.
    EXPECT_EQ(v.Int32(j, 0), static_cast<int32_t>(cell.first_sector)) << "cell " << j;
    EXPECT_EQ(v.Int32(j, 4), static_cast<int32_t>(cell.last_sector)) << "cell " << j;
    EXPECT_EQ(v.Byte(j, 13), Bcd(cell.playback_time.hour));
    EXPECT_EQ(v.Byte(j, 14), Bcd(cell.playback_time.minute));
    EXPECT_EQ(v.Byte(j, 15), Bcd(cell.playback_time.second));
  }
}

// "(0x80)" for a stream that the chain's control word carries.
std::string IdSuffix(int id) {
  // A stream with no id (-1) gets no suffix, and a description without one must then end without "
  // (".
  return id < 0 ? "" : " (" + vts::StreamIdText(id) + ")";
}

// The id that the description should show, built from the first chain's control word: bit 15 marks
// the stream present and bits 8 to 10 give its number, added to the base for the stream's format.
// For example, control 0x8100 on base 0xC0 gives 0xC1. Formats whose base is -1 get no id.
int ExpectedAudioId(const vtsi_mat_t& mat, const pgc_t& pgc, int i) {
  static const int kBase[8] = {0x80, -1, 0xC0, 0xC0, 0xA0, -1, 0x88, -1};
  uint16_t control = pgc.audio_control[i];
  if (!(control & 0x8000) || kBase[mat.vts_audio_attr[i].audio_format] < 0) return -1;
  return kBase[mat.vts_audio_attr[i].audio_format] + ((control >> 8) & 7);
}

// Everything from the last " (" on; for example, "English AC3 2ch 48kHz (0x80)" gives " (0x80)".
std::string Suffix(const std::string& text) {
  size_t open = text.rfind(" (");
  return open == std::string::npos ? "" : text.substr(open);
}

TEST(IfoListing, TitleSetChainsAreLibdvdreadsProgramChains) {
  TLibdvdread dvd;
  for (int n : {1, 2}) {
    SCOPED_TRACE("title set " + std::to_string(n));
    ifo_handle_t* vts = dvd.Ifo(n);
    ASSERT_TRUE(vts);
    int32_t h = ifoinfo::ifoOpen(Vts(n).c_str(), 0);
    ASSERT_NE(h, 0);
    const pgcit_t& table = *vts->vts_pgcit;
    ASSERT_EQ(ifoinfo::ifoGetNumPGCI(h), table.nr_of_pgci_srp);
    for (int i = 0; i < table.nr_of_pgci_srp; ++i) {
      TChainView v = View(h, i);
      ExpectSameChain(v, *table.pgci_srp[i].pgc);
      EXPECT_EQ(v.ifo, Vts(n)) << "a title set's chains come from its own .ifo";
    }

    const vtsi_mat_t& mat = *vts->vtsi_mat;
    // Stream ids are taken from the first chain's control words, so every expectation below uses
    // that chain.
    const pgc_t& first = *table.pgci_srp[0].pgc;
    ASSERT_EQ(ifoinfo::ifoGetNumAudio(h), mat.nr_of_vts_audio_streams);
    for (int i = 0; i < mat.nr_of_vts_audio_streams; ++i) {
      std::string text = ifoinfo::ifoGetAudioDesc(h, i);
      EXPECT_EQ(Suffix(text), IdSuffix(ExpectedAudioId(mat, first, i))) << text;
      // libdvdread stores the channel count minus one, so a stored 1 must show as " 2ch ".
      EXPECT_NE(text.find(" " + std::to_string(mat.vts_audio_attr[i].channels + 1) + "ch "),
                std::string::npos)
          << text;
    }
    ASSERT_EQ(ifoinfo::ifoGetNumSubPic(h), mat.nr_of_vts_subp_streams);
    for (int i = 0; i < mat.nr_of_vts_subp_streams; ++i) {
      uint32_t control = first.subp_control[i];
      // Bit 31 marks the subpicture stream present, and bits 24 to 28 give its number, added to
      // 0x20.
      int id = control & 0x80000000u ? 0x20 + static_cast<int>((control >> 24) & 0x1f) : -1;
      EXPECT_EQ(Suffix(ifoinfo::ifoGetSubPicDesc(h, i)), IdSuffix(id));
    }
  }
}

// VIDEO_TS.IFO: one chain per title, in title order, each the chain the
// title's first part plays, from the title set's own .ifo.
TEST(IfoListing, DiscChainsAreTheTitlesInTheirTitleSets) {
  TLibdvdread dvd;
  ifo_handle_t* vmg = dvd.Ifo(0);
  ASSERT_TRUE(vmg);
  int32_t h = ifoinfo::ifoOpen((VideoTs() + "/VIDEO_TS.IFO").c_str(), 0);
  ASSERT_NE(h, 0);
  const tt_srpt_t& titles = *vmg->tt_srpt;
  // The disc listing has exactly one chain per title.
  ASSERT_EQ(ifoinfo::ifoGetNumPGCI(h), titles.nr_of_srpts);
  for (int t = 0; t < titles.nr_of_srpts; ++t) {
    SCOPED_TRACE("title " + std::to_string(t + 1));
    const title_info_t& info = titles.title[t];
    ifo_handle_t* vts = dvd.Ifo(info.title_set_nr);
    ASSERT_TRUE(vts);
    // Title numbers and chain numbers are both 1-based here, hence the -1 when indexing both
    // tables.
    int pgcn = vts->vts_ptt_srpt->title[info.vts_ttn - 1].ptt[0].pgcn;
    TChainView v = View(h, t);
    ExpectSameChain(v, *vts->vts_pgcit->pgci_srp[pgcn - 1].pgc);
    EXPECT_EQ(v.ifo, Vts(info.title_set_nr));
  }
  // The streams are the first title's title set's.
  int32_t set1 = ifoinfo::ifoOpen(Vts(1).c_str(), 0);
  // The disc's audio descriptions must match title set 1's text for text.
  ASSERT_EQ(ifoinfo::ifoGetNumAudio(h), ifoinfo::ifoGetNumAudio(set1));
  for (int i = 0; i < ifoinfo::ifoGetNumAudio(h); ++i)
    EXPECT_STREQ(ifoinfo::ifoGetAudioDesc(h, i), ifoinfo::ifoGetAudioDesc(set1, i));
  EXPECT_EQ(ifoinfo::ifoGetNumSubPic(h), ifoinfo::ifoGetNumSubPic(set1));
}

// dvdauthor put the MPEG stream second, yet it is the disc's first MPEG
// stream: its id comes from the chain, not from its place in the list.
TEST(IfoListing, DescriptionsNameTheStreamsOnTheDisc) {
  int32_t set1 = ifoinfo::ifoOpen(Vts(1).c_str(), 0);
  ASSERT_EQ(ifoinfo::ifoGetNumAudio(set1), 2);
  EXPECT_STREQ(ifoinfo::ifoGetAudioDesc(set1, 0), "English AC3 2ch 48kHz (0x80)");
  EXPECT_STREQ(ifoinfo::ifoGetAudioDesc(set1, 1), "German MPEG-1 2ch 48kHz (0xC0)");
  ASSERT_EQ(ifoinfo::ifoGetNumSubPic(set1), 1);
  EXPECT_STREQ(ifoinfo::ifoGetSubPicDesc(set1, 0), "English (0x20)");
  EXPECT_STREQ(ifoinfo::ifoGetVideoDesc(set1), "MPEG-2 720x576 PAL 16:9");

  int32_t set2 = ifoinfo::ifoOpen(Vts(2).c_str(), 0);
  ASSERT_EQ(ifoinfo::ifoGetNumAudio(set2), 1);
  EXPECT_STREQ(ifoinfo::ifoGetAudioDesc(set2, 0), "French AC3 6ch 48kHz (0x80)");
  EXPECT_EQ(ifoinfo::ifoGetNumSubPic(set2), 0);
  EXPECT_STREQ(ifoinfo::ifoGetVideoDesc(set2), "MPEG-2 720x576 PAL 4:3");

  // The title's sectors carry exactly the streams the descriptions name.
  TChainView title = View(set1, 0);
  vts::TTitleStream stream;
  vts::TAddress address;
  address.title_set = 1;
  // One run of sectors, from the first cell's first sector to the last cell's last sector.
  address.runs = {{title.Int32(0, 0), title.Int32(title.cells - 1, 4)}};
  address.root = fp::fixtures::DvdFolder("two_sets");
  // Open reports success as an empty message.
  ASSERT_EQ(stream.Open(address), "");
  // The ids the descriptions name are found in the title's sectors; the next id of each kind,
  // checked below, is not.
  for (int id : {0x80, 0xC0, 0x20}) EXPECT_GE(stream.FindStream(id, stream.Size()), 0) << id;
  for (int id : {0x81, 0xC1, 0x21}) EXPECT_EQ(stream.FindStream(id, stream.Size()), -1) << id;
}

// For a disc, the video description follows the chain last asked about, as
// the listing asks once per title.
TEST(IfoListing, DiscVideoDescriptionFollowsTheChainAskedAbout) {
  int32_t h = ifoinfo::ifoOpen((VideoTs() + "/VIDEO_TS.IFO").c_str(), 0);
  ASSERT_EQ(ifoinfo::ifoGetNumPGCI(h), 3);
  // Before any chain is asked about, the video description is the first title's (16:9).
  EXPECT_STREQ(ifoinfo::ifoGetVideoDesc(h), "MPEG-2 720x576 PAL 16:9");
  uint8_t time[4];
  // Chain 2 is the third title, which lies in title set 2, so the description switches to that
  // set's 4:3.
  ifoinfo::ifoGetPGCIInfo(h, 2, time);
  EXPECT_STREQ(ifoinfo::ifoGetVideoDesc(h), "MPEG-2 720x576 PAL 4:3");
  ifoinfo::ifoGetPGCIInfo(h, 0, time);
  EXPECT_STREQ(ifoinfo::ifoGetVideoDesc(h), "MPEG-2 720x576 PAL 16:9");
}

TEST(IfoRecords, CellRecordsArePacked17BytesLittleEndian) {
  int32_t h = ifoinfo::ifoOpen(Vts(1).c_str(), 0);
  uint8_t time[5];
  // A fifth byte filled with 0xAA catches any write past the four time bytes.
  std::memset(time, 0xAA, sizeof time);
  int cells = ifoinfo::ifoGetPGCIInfo(h, 0, time);
  ASSERT_EQ(cells, 3);
  // 9 seconds in all: three cells of 3 seconds each.
  EXPECT_EQ(time[0] * 3600 + time[1] * 60 + time[2], 9);
  EXPECT_EQ(time[4], 0xAA) << "the playing time is four bytes";

  // One guard byte after the records.
  std::vector<uint8_t> records(cells * 17 + 1, 0xAA);
  EXPECT_EQ(ifoinfo::ifoGetPGCICells(h, 0, records.data()), cells);
  EXPECT_EQ(records.back(), 0xAA);
  int32_t previous_end = -1;
  for (int j = 0; j < cells; ++j) {
    const uint8_t* r = records.data() + j * 17;
    int32_t first = r[0] | r[1] << 8 | r[2] << 16 | r[3] << 24;
    int32_t last = r[4] | r[5] << 8 | r[6] << 16 | r[7] << 24;
    // previous_end starts at -1, so the first cell must begin at sector 0.
    EXPECT_EQ(first, previous_end + 1) << "the cells follow each other";
    EXPECT_GT(last - first, 1000) << "three seconds span well over 1,000 sectors";
    EXPECT_EQ(r[13] * 3600 + r[14] * 60 + r[15], 3) << "cell " << j;
    previous_end = last;
  }
}

// What any handle must keep to, however damaged its file.
void ExpectConsistent(int32_t h) {
  // Handle 0 is a refusal, and it has nothing to check.
  if (h == 0) return;
  int chains = ifoinfo::ifoGetNumPGCI(h);
  ASSERT_GE(chains, 0);
  // A chain count of 2000 and a cell count of 255 are the ceilings any listing must stay within.
  ASSERT_LE(chains, 2000);
  for (int i = 0; i < chains; ++i) {
    uint8_t time[4];
    int cells = ifoinfo::ifoGetPGCIInfo(h, i, time);
    ASSERT_GE(cells, 0);
    ASSERT_LE(cells, 255);
    // The extra byte after the records must stay 0xAA.
    std::vector<uint8_t> records(cells * 17 + 1, 0xAA);
    EXPECT_EQ(ifoinfo::ifoGetPGCICells(h, i, records.data()), cells);
    EXPECT_EQ(records.back(), 0xAA);
    // Chapters start at cells the chain has, in order, within its buffer.
    std::vector<int32_t> first(cells + 1, -7);
    // The buffer has one slot beyond the cell count, filled with -7, so an overrun shows up as a
    // changed last slot.
    const int chapters = ifoinfo::ifoGetPGCIChapters(h, i, first.data());
    ASSERT_GE(chapters, 0);
    ASSERT_LE(chapters, cells);
    EXPECT_EQ(first[cells], -7);
    for (int k = 0; k < chapters; ++k) {
      // Chapter starts rise strictly, and each one names a cell that exists.
      EXPECT_GE(first[k], k == 0 ? 0 : first[k - 1] + 1);
      EXPECT_LT(first[k], cells);
    }
    EXPECT_GT(std::strlen(ifoinfo::ifoGetPGCIFile(h, i)), 0u);
    EXPECT_NE(ifoinfo::ifoGetVideoDesc(h), nullptr);
  }
  // No more than 8 audio and 32 subpicture streams may be listed, whatever the file's counts say.
  ASSERT_LE(ifoinfo::ifoGetNumAudio(h), 8);
  ASSERT_LE(ifoinfo::ifoGetNumSubPic(h), 32);
  for (int i = 0; i < ifoinfo::ifoGetNumAudio(h); ++i)
    EXPECT_NE(ifoinfo::ifoGetAudioDesc(h, i), nullptr);
  for (int i = 0; i < ifoinfo::ifoGetNumSubPic(h); ++i)
    EXPECT_NE(ifoinfo::ifoGetSubPicDesc(h, i), nullptr);
}

TEST(IfoHandles, StayValidAndIndependent) {
  int32_t a = ifoinfo::ifoOpen(Vts(1).c_str(), 0);
  int32_t b = ifoinfo::ifoOpen(Vts(2).c_str(), 0);
  // Opening the same file again gives a fresh handle rather than reusing a.
  int32_t c = ifoinfo::ifoOpen(Vts(1).c_str(), 0);
  ASSERT_NE(a, 0);
  EXPECT_NE(a, b);
  EXPECT_NE(a, c);
  EXPECT_EQ(ifoinfo::ifoGetNumPGCI(a), 2);
  EXPECT_EQ(ifoinfo::ifoGetNumPGCI(b), 1);
  EXPECT_EQ(ifoinfo::ifoGetNumPGCI(c), 2);
  const char* kept = ifoinfo::ifoGetAudioDesc(a, 0);
  // Twenty further opens must leave a's description pointer valid and unchanged.
  for (int k = 0; k < 20; ++k) ifoinfo::ifoOpen(Vts(2).c_str(), 0);
  EXPECT_STREQ(kept, "English AC3 2ch 48kHz (0x80)") << "texts live as long as their handle";

  // Opened from several threads at once, each handle gets its own listing.
  std::vector<std::thread> threads;
  std::vector<int32_t> handles(8);
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] { handles[t] = ifoinfo::ifoOpen(Vts(1 + t % 2).c_str(), 0); });
  for (std::thread& t : threads) t.join();
  for (int t = 0; t < 8; ++t) EXPECT_EQ(ifoinfo::ifoGetNumPGCI(handles[t]), t % 2 ? 1 : 2);
}

TEST(IfoHandles, BadHandlesAndIndicesGiveNothing) {
  int32_t h = ifoinfo::ifoOpen(Vts(1).c_str(), 0);
  uint8_t time[4] = {9, 9, 9, 9};
  // Zero, negative, and far past the last handle issued: each gives zero counts and empty texts.
  for (int32_t bad : {0, -1, h + 100000}) {
    EXPECT_EQ(ifoinfo::ifoGetNumPGCI(bad), 0);
    EXPECT_EQ(ifoinfo::ifoGetNumAudio(bad), 0);
    EXPECT_EQ(ifoinfo::ifoGetNumSubPic(bad), 0);
    EXPECT_STREQ(ifoinfo::ifoGetVideoDesc(bad), "");
    EXPECT_STREQ(ifoinfo::ifoGetAudioDesc(bad, 0), "");
    EXPECT_EQ(ifoinfo::ifoGetPGCIInfo(bad, 0, time), 0);
  }
  // Title set 1 has two chains, so 2 is one past the end; -1 and 1<<30 check the lower bound and
  // very large values.
  for (int32_t i : {-1, 2, 1 << 30}) {
    EXPECT_EQ(ifoinfo::ifoGetPGCIInfo(h, i, time), 0);
    EXPECT_EQ(time[0] + time[1] + time[2], 0) << "an unknown chain has no playing time";
    // Passing the four-byte time array as the records buffer works only because no cells are
    // written.
    EXPECT_EQ(ifoinfo::ifoGetPGCICells(h, i, time), 0);
    EXPECT_STREQ(ifoinfo::ifoGetPGCIFile(h, i), "");
    EXPECT_STREQ(ifoinfo::ifoGetAudioDesc(h, i), "");
    EXPECT_STREQ(ifoinfo::ifoGetSubPicDesc(h, i), "");
  }
  // A null time buffer still yields the cell count, but a null records buffer yields 0 cells.
  EXPECT_EQ(ifoinfo::ifoGetPGCIInfo(h, 0, nullptr), 3);
  EXPECT_EQ(ifoinfo::ifoGetPGCICells(h, 0, nullptr), 0);
}

class TScratch {
 public:
  TScratch() {
    // The counter keeps scratch folders apart within one process, and the pid keeps them apart
    // between processes; leftovers from an earlier run are removed first.
    static int counter = 0;
    path_ = fp::fixtures::CacheDir() + "/ifo-scratch-" + std::to_string(getpid()) + "-" +
            std::to_string(counter++);
    fs::remove_all(path_);
    fs::create_directories(path_ + "/VIDEO_TS");
  }
  ~TScratch() { fs::remove_all(path_); }
  std::string VideoTs() const { return path_ + "/VIDEO_TS"; }

 private:
  std::string path_;
};

// A file that cannot be read gives an empty vector.
std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// IFO headers are big-endian, unlike the library's cell records: 0x1234 is written as 12 34.
void PutU16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v >> 8);
  b[at + 1] = static_cast<uint8_t>(v);
}
void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  PutU16(b, at, v >> 16);
  PutU16(b, at + 2, v & 0xffff);
}
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint32_t>(b[at]) << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3];
}

// Expected handle for a file that must be refused.
constexpr int kRefused = 0;
constexpr int kAnyListing = -1;  // no listing or a consistent one

struct TDamage {
  const char* name;
  const char* file;  // "VIDEO_TS.IFO" or "VTS_01_0.IFO"
  std::function<void(std::vector<uint8_t>&)> damage;
  // Exact number of chains expected when positive.
  int chains;  // listed, or kRefused, or kAnyListing
};

// Names the parameter in gtest's failure output.
void PrintTo(const TDamage& d, std::ostream* os) {
  *os << d.name;
}

// Offsets of the title set's chain table and of its first chain.
size_t ChainTable(const std::vector<uint8_t>& b) {
  // The offset stored at 0xCC counts 2048-byte sectors.
  return U32(b, 0xCC) * 2048;
}
size_t FirstChain(const std::vector<uint8_t>& b) {
  // The first chain's offset is stored at table+12 and counts from the table's start.
  return ChainTable(b) + U32(b, ChainTable(b) + 12);
}

const TDamage kDamages[] = {
    {"empty", "VTS_01_0.IFO", [](auto& b) { b.clear(); }, kRefused},
    {"truncated_in_header", "VTS_01_0.IFO", [](auto& b) { b.resize(100); }, kRefused},
    {"truncated_before_chains", "VTS_01_0.IFO", [](auto& b) { b.resize(ChainTable(b) + 4); },
     kRefused},
    {"truncated_mid_sector", "VTS_01_0.IFO", [](auto& b) { b.resize(b.size() - 1000); },
     kAnyListing},
    {"zeroed", "VTS_01_0.IFO", [](auto& b) { std::fill(b.begin(), b.end(), 0); }, kRefused},
    {"zeroed_after_header", "VTS_01_0.IFO", [](auto& b) { std::fill(b.begin() + 12, b.end(), 0); },
     kRefused},
    {"random_after_header", "VTS_01_0.IFO",
     [](auto& b) {
       // The fixed seed makes the damage the same on every run; the first 12 bytes are left
       // intact.
       std::mt19937 random(7);
       for (size_t k = 12; k < b.size(); ++k) b[k] = static_cast<uint8_t>(random());
     },
     kAnyListing},
    {"chain_table_past_the_end", "VTS_01_0.IFO", [](auto& b) { PutU32(b, 0xCC, 0x00FFFFFF); },
     kRefused},
    {"chain_count_huge", "VTS_01_0.IFO", [](auto& b) { PutU16(b, ChainTable(b), 0xFFFF); },
     kRefused},
    {"chain_offset_outside", "VTS_01_0.IFO",
     [](auto& b) { PutU32(b, ChainTable(b) + 12, 0x7FFFFFF0); }, 1},
    {"shared_chain_outside", "VTS_01_0.IFO",
     [](auto& b) {
       PutU32(b, ChainTable(b) + 12, 0x7FFFFFF0);
       PutU32(b, ChainTable(b) + 20, 0x7FFFFFF0);
     },
     kRefused},
    {"cells_past_the_end", "VTS_01_0.IFO",
     [](auto& b) {
       // The byte at +3 goes to 255, and the 16-bit offset at 0xE8 is moved near its limit, yet
       // the chain still lists.
       b[FirstChain(b) + 3] = 255;
       PutU16(b, FirstChain(b) + 0xE8, 0xFFF0);
     },
     1},
    {"commands_past_the_end", "VTS_01_0.IFO",
     [](auto& b) { PutU16(b, FirstChain(b) + 0xE4, 0xFFF0); }, 1},
    {"stream_counts_huge", "VTS_01_0.IFO",
     [](auto& b) {
       // Both stream counts read as 200; the listing must still respect the caps of 8 and 32.
       PutU16(b, 0x200 + 2, 200);
       PutU16(b, 0x254, 200);
     },
     kAnyListing},
    {"parts_table_past_the_end", "VTS_01_0.IFO", [](auto& b) { PutU32(b, 0xC8, 0x00FFFFFF); },
     kAnyListing},
    {"parts_count_and_offsets_huge", "VTS_01_0.IFO",
     [](auto& b) {
       // The offset at 0xC8, in sectors, locates the parts-of-title table.
       const size_t table = U32(b, 0xC8) * 2048;
       PutU16(b, table, 0xFFFF);
       PutU32(b, table + 4, 0xFFFFFFFF);
       PutU32(b, table + 8, 0x7FFFFFF0);
     },
     kAnyListing},
    {"parts_name_chains_and_programs_not_there", "VTS_01_0.IFO",
     [](auto& b) {
       const size_t table = U32(b, 0xC8) * 2048;
       const size_t parts = table + U32(b, table + 8);
       // The first part names chain 999 and program 250, neither of which exists.
       PutU16(b, parts, 999);
       PutU16(b, parts + 6, 250);
     },
     kAnyListing},
    {"program_map_falling", "VTS_01_0.IFO",
     [](auto& b) {
       // The 16-bit offset at 0xE6 locates the chain's program map; setting its second entry to 1
       // makes the map fall, but both chains still list.
       const size_t map = FirstChain(b) + (b[FirstChain(b) + 0xE6] << 8 | b[FirstChain(b) + 0xE7]);
       b[map + 1] = 1;
     },
     2},
    {"disc_zeroed", "VIDEO_TS.IFO", [](auto& b) { std::fill(b.begin(), b.end(), 0); }, kRefused},
    {"disc_truncated", "VIDEO_TS.IFO", [](auto& b) { b.resize(2048); }, kRefused},
    {"disc_titles_past_the_end", "VIDEO_TS.IFO", [](auto& b) { PutU32(b, 0xC4, 0x7FFF); },
     kRefused},
    {"disc_titles_at_the_last_bytes", "VIDEO_TS.IFO",
     [](auto& b) { PutU32(b, 0xC4, static_cast<uint32_t>(b.size() / 2048)); }, kRefused},
    {"disc_title_count_huge", "VIDEO_TS.IFO",
     [](auto& b) {
       size_t table = U32(b, 0xC4) * 2048;
       PutU16(b, table, 0xFFFF);
       // Zeroing the table's end offset alongside the huge count leaves any listing acceptable.
       PutU32(b, table + 4, 0);
     },
     kAnyListing},
    {"disc_title_sets_out_of_range", "VIDEO_TS.IFO",
     [](auto& b) {
       size_t table = U32(b, 0xC4) * 2048;
       // One byte each: title 1's title set becomes 0, title 2's becomes 100, and title 3's number
       // in its set becomes 0.
       b[table + 8 + 6] = 0;     // title set of title 1
       b[table + 20 + 6] = 100;  // of title 2
       b[table + 32 + 5] = 0;    // title number of title 3
     },
     kAnyListing},
    {"random_disc", "VIDEO_TS.IFO",
     [](auto& b) {
       std::mt19937 random(11);
       for (size_t k = 12; k < b.size(); ++k) b[k] = static_cast<uint8_t>(random());
     },
     kAnyListing},
};

class IfoDamaged : public ::testing::TestWithParam<TDamage> {};

// A damaged file beside intact ones (and no backup copies to fall back on).
TEST_P(IfoDamaged, GivesNothingOrAConsistentListing) {
  const TDamage& d = GetParam();
  TScratch scratch;
  for (const char* name : {"VIDEO_TS.IFO", "VTS_01_0.IFO", "VTS_02_0.IFO"}) {
    std::vector<uint8_t> bytes = ReadBytes(VideoTs() + "/" + name);
    // Only the named file is damaged; the others are copied intact.
    if (std::string(name) == d.file) d.damage(bytes);
    WriteBytes(scratch.VideoTs() + "/" + name, bytes);
  }
  int32_t h = ifoinfo::ifoOpen((scratch.VideoTs() + "/" + d.file).c_str(), 0);
  if (d.chains == kRefused) {
    EXPECT_EQ(h, 0);
  } else if (d.chains > 0) {
    EXPECT_EQ(ifoinfo::ifoGetNumPGCI(h), d.chains) << "the chain outside is left out";
  }
  ExpectConsistent(h);
}

INSTANTIATE_TEST_SUITE_P(Files, IfoDamaged, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(IfoBadInput, PathsThatAreNoIfo) {
  TScratch scratch;
  // A folder carrying an .ifo name.
  fs::create_directories(scratch.VideoTs() + "/VTS_03_0.IFO");  // a folder
  std::ofstream(scratch.VideoTs() + "/notes.IFO") << "not a DVD";
  for (const std::string& path :
       {std::string(""), scratch.VideoTs() + "/VIDEO_TS.IFO", scratch.VideoTs() + "/VTS_03_0.IFO",
        scratch.VideoTs() + "/notes.IFO", VideoTs() + "/VTS_01_1.VOB", VideoTs(),
        VideoTs() + "/VTS_00_0.IFO", VideoTs() + "/VTS_01_0.BUP"})
    EXPECT_EQ(ifoinfo::ifoOpen(path.c_str(), 0), 0) << path;
  EXPECT_EQ(ifoinfo::ifoOpen(nullptr, 0), 0);
  // Any flags value other than 0 is refused.
  EXPECT_EQ(ifoinfo::ifoOpen(Vts(1).c_str(), 1), 0) << "flags must be 0";
}

// A disc image lists as the folder it was made from; its title sets are
// named below it and open by that name.
// The cells each chapter of chain i starts with.
std::vector<int32_t> ChapterCells(int32_t h, int32_t i) {
  uint8_t time[4];
  // Sized to the cell count, the most chapters a chain can have, then cut down to the chapter
  // count.
  std::vector<int32_t> first(static_cast<size_t>(ifoinfo::ifoGetPGCIInfo(h, i, time)));
  first.resize(static_cast<size_t>(ifoinfo::ifoGetPGCIChapters(h, i, first.data())));
  return first;
}

// A chapter is a program that the part-of-title table names, and spans
// the cells up to the next one.
TEST(IfoListing, ChaptersAreTheProgramsThePartsOfTitleName) {
  // Both the title set's file and the disc's file must give chapters starting at cells 0 and 2.
  const std::string pressed = fp::fixtures::PressedDisc("two_cell_chapter") + "/VIDEO_TS";
  for (const char* file : {"/VTS_01_0.IFO", "/VIDEO_TS.IFO"}) {
    const int32_t h = ifoinfo::ifoOpen((pressed + file).c_str(), 0);
    ASSERT_NE(h, 0) << file;
    EXPECT_EQ(ChapterCells(h, 0), std::vector<int32_t>({0, 2})) << file;
  }
  const int32_t plain = ifoinfo::ifoOpen(Vts(1).c_str(), 0);
  // The plain fixture starts one chapter at each of its three cells.
  EXPECT_EQ(ChapterCells(plain, 0), std::vector<int32_t>({0, 1, 2}));

  // Title 1's second part names program 3 as well: program 2 is no chapter
  // of its own, and chapter 1 runs on over its cell.
  TScratch scratch;
  for (const char* name : {"VIDEO_TS.IFO", "VTS_01_0.IFO"}) {
    std::vector<uint8_t> bytes = ReadBytes(VideoTs() + "/" + name);
    if (std::string(name) == "VTS_01_0.IFO") {
      const size_t table = U32(bytes, 0xC8) * 2048;
      const size_t parts = table + U32(bytes, table + 8);
      // The first part's second entry must name program 2 before it is set to 3.
      ASSERT_EQ(bytes[parts + 7], 2);
      PutU16(bytes, parts + 6, 3);
    }
    WriteBytes(scratch.VideoTs() + "/" + name, bytes);
  }
  const int32_t patched = ifoinfo::ifoOpen((scratch.VideoTs() + "/VTS_01_0.IFO").c_str(), 0);
  EXPECT_EQ(ChapterCells(patched, 0), std::vector<int32_t>({0, 2}));
}

TEST(IfoImage, ListsAsItsFolderWithTitleSetsBelowTheImage) {
  const std::string image = fp::fixtures::DvdFolder("two_sets.iso");
  int32_t disc = ifoinfo::ifoOpen(image.c_str(), 0);
  int32_t folder = ifoinfo::ifoOpen((VideoTs() + "/VIDEO_TS.IFO").c_str(), 0);
  ASSERT_NE(disc, 0);
  ASSERT_EQ(ifoinfo::ifoGetNumPGCI(disc), ifoinfo::ifoGetNumPGCI(folder));
  for (int i = 0; i < ifoinfo::ifoGetNumPGCI(disc); ++i) {
    TChainView a = View(folder, i), b = View(disc, i);
    EXPECT_EQ(a.records, b.records) << i;
    // A chain from the image is named under the image path, as if the image were a folder.
    EXPECT_EQ(b.ifo, image + "/VIDEO_TS/" + fs::path(a.ifo).filename().string());
  }
  EXPECT_STREQ(ifoinfo::ifoGetAudioDesc(disc, 1), ifoinfo::ifoGetAudioDesc(folder, 1));
  const std::string set2 = image + "/VIDEO_TS/VTS_02_0.IFO";
  int32_t in_image = ifoinfo::ifoOpen(set2.c_str(), 0);
  ASSERT_NE(in_image, 0);
  EXPECT_EQ(ifoinfo::ifoGetNumPGCI(in_image), 1);
  EXPECT_STREQ(ifoinfo::ifoGetAudioDesc(in_image, 0), "French AC3 6ch 48kHz (0x80)");

  TScratch scratch;
  const std::string fifo = scratch.VideoTs() + "/pipe.iso";
  // A FIFO with an image's extension, which must be refused without blocking.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  // Each of these must be refused: the FIFO, a path inside it, a title set the image lacks, and a
  // title set outside VIDEO_TS.
  for (const std::string& path : {fifo, fifo + "/VIDEO_TS/VTS_01_0.IFO",
                                  image + "/VIDEO_TS/VTS_07_0.IFO", image + "/VTS_01_0.IFO"})
    EXPECT_EQ(ifoinfo::ifoOpen(path.c_str(), 0), 0) << path;
}

// A FIFO in a title set's place is never opened for reading: it would wait
// for a writer forever. The disc lists without that title set.
TEST(IfoBadInput, AFifoInPlaceOfATitleSetIsLeftOut) {
  TScratch scratch;
  const std::string bare = fp::fixtures::DvdFolder("ifo_only") + "/VIDEO_TS";
  for (const char* name : {"VIDEO_TS.IFO", "VIDEO_TS.BUP", "VTS_01_0.IFO", "VTS_01_0.BUP"})
    fs::copy_file(bare + "/" + name, scratch.VideoTs() + "/" + name);
  // Both the .ifo and its backup are FIFOs, so there is no fallback to read.
  ASSERT_EQ(mkfifo((scratch.VideoTs() + "/VTS_02_0.IFO").c_str(), 0644), 0);
  ASSERT_EQ(mkfifo((scratch.VideoTs() + "/VTS_02_0.BUP").c_str(), 0644), 0);
  int32_t h = ifoinfo::ifoOpen((scratch.VideoTs() + "/VIDEO_TS.IFO").c_str(), 0);
  ASSERT_NE(h, 0);
  EXPECT_EQ(ifoinfo::ifoGetNumPGCI(h), 2);  // the first title set's two titles
  EXPECT_EQ(ifoinfo::ifoOpen((scratch.VideoTs() + "/VTS_02_0.IFO").c_str(), 0), 0);
}

// Without VOBs the listing is still the disc's: nothing reads them.
TEST(IfoBadInput, FolderWithoutVobsListsAsTheDisc) {
  // The ifo_only fixture holds the information files without VOBs.
  std::string bare = fp::fixtures::DvdFolder("ifo_only") + "/VIDEO_TS";
  for (const char* name : {"VIDEO_TS.IFO", "VTS_01_0.IFO", "VTS_02_0.IFO"}) {
    SCOPED_TRACE(name);
    int32_t full = ifoinfo::ifoOpen((VideoTs() + "/" + name).c_str(), 0);
    int32_t h = ifoinfo::ifoOpen((bare + "/" + name).c_str(), 0);
    ASSERT_NE(h, 0);
    ASSERT_EQ(ifoinfo::ifoGetNumPGCI(h), ifoinfo::ifoGetNumPGCI(full));
    for (int i = 0; i < ifoinfo::ifoGetNumPGCI(h); ++i) {
      TChainView a = View(full, i), b = View(h, i);
      EXPECT_EQ(a.records, b.records);
      // The chain's .ifo is named in the bare folder, not in the full fixture.
      EXPECT_EQ(fs::path(b.ifo).parent_path(), fs::path(bare));
    }
  }
}

// What the fuzz target found, and the seeds it starts from.
TEST(IfoCorpus, RegressionCorpusGivesNothingOrAConsistentListing) {
  std::string corpus = std::string(FP_SOURCE_DIR) + "/tests/fixtures/ifo_corpus";
  int replayed = 0;
  TScratch scratch;
  for (const auto& entry : fs::directory_iterator(corpus)) {
    // Only .hex entries are replayed.
    if (entry.path().extension() != ".hex") continue;
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream in(entry.path());
    std::string text((std::istreambuf_iterator<char>(in)), {});
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ifoinfo::fuzz::DecodeSparseHex(text, bytes));
    // An empty path means the input could not be written.
    std::string path = ifoinfo::fuzz::WriteInput(scratch.VideoTs(), bytes.data(), bytes.size());
    ASSERT_FALSE(path.empty());
    int32_t h = ifoinfo::ifoOpen(path.c_str(), 0);
    // Files whose names start with "seed-" are intact and must open.
    if (entry.path().filename().string().rfind("seed-", 0) == 0) {
      EXPECT_NE(h, 0) << "a seed is an intact file";
    }
    ExpectConsistent(h);
    ++replayed;
  }
  // Stops an empty or missing corpus from passing silently.
  EXPECT_GT(replayed, 0);
}

}  // namespace
