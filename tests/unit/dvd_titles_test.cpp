// DVD items from discs described in the test: which chains and cells are
// listed, their numbers, times, sectors and streams, and the lookups over
// them.
#include "sources/dvd_titles.h"

#include <gtest/gtest.h>

#include <map>

#include "convert/dvd_job.h"
#include "sources/frame_rate.h"

namespace fp {
namespace {

struct TFakeChain {
  int seconds = 0;
  std::vector<TIfoCell> cells;
  std::string file{};           // the title set's .ifo; "" for the opened one
  double exact = 0;             // the playing time to the frame; 0: none told
  std::vector<int> chapters{};  // the cells programs start with; none told: each cell
};

struct TFakeFile {
  std::vector<TFakeChain> chains;
  std::vector<std::string> audio;
  std::vector<std::string> subpictures;
  std::string video = "MPEG-2 720x576 PAL 16:9";
};

class TFakeLibrary : public IIfoLibrary {
 public:
  std::map<std::string, TFakeFile> files;
  std::vector<std::string> opened;

  int32_t Open(const std::string& path) override {
    opened.push_back(path);
    auto found = files.find(path);
    if (found == files.end()) return 0;
    handles_.push_back(path);
    return static_cast<int32_t>(handles_.size());
  }
  int32_t NumChains(int32_t h) override { return static_cast<int32_t>(File(h).chains.size()); }
  int32_t ChainInfo(int32_t h, int32_t i, int& seconds) override {
    seconds = File(h).chains[i].seconds;
    return static_cast<int32_t>(File(h).chains[i].cells.size());
  }
  double ChainExactSeconds(int32_t h, int32_t i) override { return File(h).chains[i].exact; }
  std::vector<TIfoCell> Cells(int32_t h, int32_t i, int32_t) override {
    return File(h).chains[i].cells;
  }
  std::vector<int> ChapterCells(int32_t h, int32_t i, int32_t) override {
    return File(h).chains[i].chapters;
  }
  std::string VideoDesc(int32_t h) override { return File(h).video; }
  std::vector<std::string> AudioDescs(int32_t h) override { return File(h).audio; }
  std::vector<std::string> SubPictureDescs(int32_t h) override { return File(h).subpictures; }
  std::string ChainFile(int32_t h, int32_t i) override {
    const std::string& file = File(h).chains[i].file;
    return file.empty() ? handles_[h - 1] : file;
  }

 private:
  TFakeFile& File(int32_t h) { return files.at(handles_.at(h - 1)); }
  std::vector<std::string> handles_;
};

class TListedItems : public IDvdItemSink {
 public:
  void AppendItem(int, const TListedItem& item) override { items.push_back(item); }
  std::vector<TListedItem> items;
};

class TRecordingSink : public IDvdItemSink {
 public:
  void AppendItem(int index, const TListedItem& item) override {
    EXPECT_EQ(index, static_cast<int>(captions.size()));
    captions.push_back(ShownCaption(item));
    seconds.push_back(item.seconds);
    sizes.push_back(item.frame_size);
  }
  std::vector<std::string> captions;
  std::vector<int> seconds;
  std::vector<std::string> sizes;
};

TIfoCell Cell(int32_t start, int32_t end, int seconds, double exact = 0) {
  return {start, end, seconds, exact};
}

// Chains that list and chains that do not, in one title set. What plays
// for half a second or more lists, however few sectors it spans.
TFakeFile MixedTitleSet() {
  TFakeFile file;
  file.audio = {"English AC3 6ch 48kHz (0x80)", "French MPEG-1 2ch 48kHz (0xC1)"};
  file.subpictures = {"English (0x20)"};
  file.chains = {
      // Four cells, the disc telling no programs: the second a stub of 9
      // frames, the last one of 0 s.
      {20,
       {Cell(0, 3000, 10), Cell(3001, 3040, 0, 0.36), Cell(3041, 3500, 4), Cell(3501, 8000, 6),
        Cell(8001, 8010, 0)}},
      {0, {Cell(8011, 20000, 0)}},                 // no playing time
      {5, {Cell(20001, 20300, 5)}},                // a long-play title: 300 sectors, 5 s
      {7, {}},                                     // a playing time but no cell
      {0, {Cell(20301, 20400, 0, 0.4)}, "", 0.4},  // a menu stub of 10 frames
      {30, {Cell(30000, 40000, 30)}},
  };
  return file;
}

TEST(DvdListing, TitlesSkipWhatDoesNotPlay) {
  TFakeLibrary library;
  library.files["/d/VIDEO_TS/VTS_01_0.IFO"] = MixedTitleSet();
  TDvdTitles dvd;
  TRecordingSink sink;
  dvd.AddSource("/d/VIDEO_TS/VTS_01_0.IFO");
  dvd.ListLastSource(library, sink, true);
  EXPECT_EQ(sink.captions, std::vector<std::string>({"Title_01", "Title_02", "Title_03"}));
  EXPECT_EQ(sink.seconds, std::vector<int>({20, 5, 30}));
  EXPECT_EQ(sink.sizes, std::vector<std::string>({"720x576", "720x576", "720x576"}));
  ASSERT_EQ(dvd.items.size(), 3u);
  EXPECT_EQ(dvd.items[0].start_sector, 0);
  EXPECT_EQ(dvd.items[0].end_sector, 8010);
  EXPECT_EQ(dvd.items[0].audio_id, "0x80");
  EXPECT_EQ(dvd.items[0].subtitle_id, "0");
  EXPECT_EQ(dvd.items[1].start_sector, 20001);
  EXPECT_EQ(dvd.items[2].start_time, 0);
  EXPECT_EQ(dvd.items[2].end_time, 30);
  EXPECT_TRUE(dvd.cell_map.empty());  // the title view needs none
  const TIFOSelint& source = dvd.sources[0];
  EXPECT_EQ(source.first_item, 0);
  EXPECT_EQ(source.end_item, 3);
  EXPECT_EQ(source.audio_count, 2);
  EXPECT_EQ(source.subpicture_count, 1);
  EXPECT_EQ(dvd.audio_choice, std::vector<int>({0, 0, 0}));
}

TEST(DvdListing, ItemsKeepTheirTimeToTheFrameAndTheirShape) {
  TFakeLibrary library;
  TFakeFile file;
  file.video = "MPEG-2 720x480 NTSC 16:9";
  file.chains = {{22,
                  {Cell(0, 1879, 7, 7.8078), Cell(1880, 3916, 8, 8.4084), Cell(3917, 5545, 6)},
                  "",
                  22.9229}};
  library.files["/d/VIDEO_TS/VTS_01_0.IFO"] = file;
  TDvdTitles dvd;
  TListedItems sink;
  dvd.AddSource("/d/VIDEO_TS/VTS_01_0.IFO");
  dvd.ListLastSource(library, sink, false);
  ASSERT_EQ(dvd.items.size(), 4u);
  // The list shows whole seconds; a job converts to the frame, or the whole
  // seconds where the disc tells no frames.
  EXPECT_EQ(sink.items[1].seconds, 7);
  const double exact[] = {22.9229, 7.8078, 8.4084, 0};
  for (int i = 0; i < 4; ++i) {
    const TDvdJobItem job = DvdJobItemOf(dvd.items[i], sink.items[i].caption);
    EXPECT_DOUBLE_EQ(job.play_seconds, exact[i]) << i;
    EXPECT_EQ(ListedItemInfo(sink.items[i]).display_aspect, "16:9") << i;
    // Titles and chapters alike run at the disc's rate.
    EXPECT_EQ(ListedItemInfo(sink.items[i]).frame_rate, "30000/1001") << i;
  }
  EXPECT_EQ(DvdJobItemOf(dvd.items[3], "").seconds, 6);
}

TEST(DvdListing, ChaptersCountEveryEarlierCellAndTitlesCountChapters) {
  TFakeLibrary library;
  library.files["/d/VIDEO_TS/VTS_01_0.IFO"] = MixedTitleSet();
  TDvdTitles dvd;
  TRecordingSink sink;
  dvd.AddSource("/d/VIDEO_TS/VTS_01_0.IFO");
  dvd.ListLastSource(library, sink, false);
  // Where the disc tells no programs each cell is a chapter, numbered by
  // its place: dropped stubs leave gaps.
  EXPECT_EQ(sink.captions,
            std::vector<std::string>({"Title_01", "  Chapter_01", "  Chapter_03", "  Chapter_04",
                                      "Title_05", "  Chapter_01", "Title_07", "  Chapter_01"}));
  ASSERT_EQ(dvd.items.size(), 8u);
  EXPECT_EQ(dvd.items[3].start_time, 14);  // after 10 s, the stub and 4 s
  EXPECT_EQ(dvd.items[3].end_time, 20);
  EXPECT_EQ(dvd.items[3].start_sector, 3501);
  ASSERT_EQ(dvd.cell_map.size(), 8u);
  EXPECT_TRUE(dvd.cell_map[0].title);
  EXPECT_FALSE(dvd.cell_map[3].title);
  EXPECT_EQ(dvd.cell_map[3].start_time, 14);
  EXPECT_EQ(dvd.cell_map[3].end_sector, 8000);
}

// A chapter is one of the disc's programs: the cells up to the next one,
// listed, timed and converted as one, in the order the chain plays them.
TEST(DvdListing, ChaptersAreTheDiscsProgramsEachTheCellsItSpans) {
  TIfoCell other_angle = Cell(9000, 9999, 3, 3.0);
  other_angle.angle = 2;
  TFakeLibrary library;
  library.files["/d/VIDEO_TS/VTS_01_0.IFO"].chains = {
      {27,
       {Cell(0, 899, 8, 8.0), Cell(900, 1319, 4, 4.0),  // chapter 1: 12 s
        Cell(1320, 1329, 0, 0.2),                       // chapter 2: a stub
        Cell(5000, 5999, 3, 3.0), other_angle,          // chapter 3: an angle block, 3 s
        Cell(1330, 2199, 7, 7.88)},                     // ... then a cell out of order
       "",
       22.08,
       {0, 2, 3}}};
  TDvdTitles dvd;
  TRecordingSink sink;
  dvd.AddSource("/d/VIDEO_TS/VTS_01_0.IFO");
  dvd.ListLastSource(library, sink, false);
  EXPECT_EQ(sink.captions, std::vector<std::string>(
                               {"Title_01 (2 angles)", "  Chapter_01", "  Chapter_03 (2 angles)"}));
  EXPECT_EQ(sink.seconds, std::vector<int>({27, 12, 10}));
  ASSERT_EQ(dvd.items.size(), 3u);
  const TConvertInfo& first = dvd.items[1];
  EXPECT_EQ(first.start_sector, 0);
  EXPECT_EQ(first.end_sector, 1319);
  EXPECT_TRUE(first.runs.empty()) << "two cells that follow on are one run";
  EXPECT_DOUBLE_EQ(first.play_seconds, 12.0);
  EXPECT_EQ(first.start_time, 0);
  EXPECT_EQ(first.end_time, 12);
  const TConvertInfo& third = dvd.items[2];
  EXPECT_EQ(third.runs, (std::vector<vts::TSectorRun>{{5000, 5999}, {1330, 2199}}));
  EXPECT_DOUBLE_EQ(third.play_seconds, 3.0 + 7.88);
  EXPECT_EQ(third.start_time, 12);
  const TDvdJobItem job = DvdJobItemOf(third, "Chapter_03");
  EXPECT_EQ(job.runs, third.runs);
  EXPECT_DOUBLE_EQ(job.play_seconds, 10.88);
  // The title's markers: the two listed chapters, where they start.
  const std::vector<double>& starts = dvd.items[0].chapter_starts;
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_DOUBLE_EQ(starts[0], 0);
  EXPECT_NEAR(starts[1], 12.2, 1e-9);
}

// A title converts what its chain plays: its cells in the chain's order, the
// first angle of an angle block, and nothing that lies between them.
TEST(DvdListing, ATitleNamesTheRunsItsChainPlays) {
  using R = std::vector<vts::TSectorRun>;
  TIfoCell first_angle = Cell(3000, 5999, 10), second_angle = Cell(6000, 8999, 10);
  first_angle.angle = 1;
  second_angle.angle = 2;
  struct TCase {
    const char* what;
    std::vector<TIfoCell> cells;
    R runs;  // empty: the one run from the first cell to the last
  } cases[] = {
      {"contiguous", {Cell(0, 4999, 10), Cell(5000, 9999, 10)}, {}},
      {"out of order",
       {Cell(5000, 7999, 10), Cell(0, 4999, 10), Cell(8000, 9999, 10)},
       {{5000, 7999}, {0, 4999}, {8000, 9999}}},
      {"skipping a cell", {Cell(0, 2999, 10), Cell(6000, 9999, 10)}, {{0, 2999}, {6000, 9999}}},
      {"angle block",
       {Cell(0, 2999, 10), first_angle, second_angle, Cell(9000, 10999, 10)},
       {{0, 5999}, {9000, 10999}}},
      {"played twice", {Cell(0, 4999, 10), Cell(0, 4999, 10)}, {{0, 4999}, {0, 4999}}},
  };
  for (const TCase& c : cases) {
    TFakeLibrary library;
    library.files["/d/VIDEO_TS/VTS_01_0.IFO"].chains = {{40, c.cells}};
    TDvdTitles dvd;
    TRecordingSink sink;
    dvd.AddSource("/d/VIDEO_TS/VTS_01_0.IFO");
    dvd.ListLastSource(library, sink, false);
    std::vector<TIfoCell> played;
    for (const TIfoCell& cell : c.cells)
      if (cell.angle <= 1) played.push_back(cell);
    ASSERT_EQ(dvd.items.size(), 1 + played.size()) << c.what << ": other angles are no chapters";
    const TConvertInfo& title = dvd.items[0];
    // The listing itself: first cell to last, every cell a chapter where the
    // disc tells no programs.
    EXPECT_EQ(title.start_sector, c.cells.front().start_sector) << c.what;
    EXPECT_EQ(title.end_sector, c.cells.back().end_sector) << c.what;
    EXPECT_EQ(title.runs, c.runs) << c.what;
    EXPECT_EQ(DvdJobItemOf(title, "Title_01").runs, c.runs) << c.what;
    for (size_t j = 1; j < dvd.items.size(); ++j) {
      EXPECT_TRUE(dvd.items[j].runs.empty()) << c.what << ": a chapter is its one cell";
      EXPECT_EQ(dvd.items[j].start_sector, played[j - 1].start_sector) << c.what;
    }
  }
}

// An angle block lists as its angles, never as chapters; the angle chosen
// is what the title and its chapters play, and a block with fewer angles
// plays its first.
TEST(DvdListing, AnAngleBlockListsItsAnglesAndPlaysTheOneChosen) {
  using R = std::vector<vts::TSectorRun>;
  const auto angle = [](TIfoCell cell, int n) {
    cell.angle = n;
    return cell;
  };
  TFakeLibrary library;
  library.files["/d/VIDEO_TS/VTS_01_0.IFO"].chains = {
      {17,
       {Cell(0, 999, 2, 2.0), angle(Cell(1000, 1999, 8, 8.0), 1),
        angle(Cell(2000, 2999, 8, 8.0), 2), angle(Cell(3000, 3999, 8, 8.4), 3),
        Cell(4000, 4999, 4, 4.0), angle(Cell(5000, 5999, 3, 3.0), 1),
        angle(Cell(6000, 6999, 3, 3.0), 2)},
       "",
       17.0,
       {0, 1, 4, 5}}};
  TDvdTitles dvd;
  TRecordingSink sink;
  dvd.AddSource("/d/VIDEO_TS/VTS_01_0.IFO");
  dvd.ListLastSource(library, sink, false);
  EXPECT_EQ(sink.captions, std::vector<std::string>({"Title_01 (3 angles)", "  Chapter_01",
                                                     "  Chapter_02 (3 angles)", "  Chapter_03",
                                                     "  Chapter_04 (2 angles)"}));
  EXPECT_EQ(sink.seconds, std::vector<int>({17, 2, 8, 4, 3}));
  ASSERT_EQ(dvd.items.size(), 5u);
  TConvertInfo& title = dvd.items[0];
  EXPECT_EQ(title.angles, 3);
  EXPECT_EQ(title.angle, 1);
  EXPECT_EQ(title.runs, (R{{0, 1999}, {4000, 5999}}));

  struct TCase {
    int angle;
    R runs;
    double seconds;
    std::vector<double> starts;
  } cases[] = {
      {2, {{0, 999}, {2000, 2999}, {4000, 4999}, {6000, 6999}}, 17.0, {0, 2, 10, 14}},
      {3, {{0, 999}, {3000, 5999}}, 17.4, {0, 2, 10.4, 14.4}},  // the second block's first
      {1, {{0, 1999}, {4000, 5999}}, 17.0, {0, 2, 10, 14}},
  };
  for (const TCase& c : cases) {
    ASSERT_TRUE(ChooseAngle(title, c.angle)) << c.angle;
    EXPECT_EQ(title.runs, c.runs) << c.angle;
    EXPECT_EQ(DvdJobItemOf(title, "Title_01").runs, c.runs) << c.angle;
    EXPECT_NEAR(title.play_seconds, c.seconds, 1e-9) << c.angle;
    ASSERT_EQ(title.chapter_starts.size(), c.starts.size()) << c.angle;
    for (size_t k = 0; k < c.starts.size(); ++k)
      EXPECT_NEAR(title.chapter_starts[k], c.starts[k], 1e-9) << c.angle << " " << k;
  }
  EXPECT_FALSE(ChooseAngle(title, 4));
  EXPECT_FALSE(ChooseAngle(title, 0));
  EXPECT_EQ(title.angle, 1);

  // The row's Angle list, and a chapter's own choice.
  dvd.ChooseAngleOf(0, 1);
  TTrackLists lists = dvd.TrackLists(0);
  EXPECT_EQ(lists.angles, std::vector<std::string>({"Angle 1", "Angle 2", "Angle 3"}));
  EXPECT_EQ(lists.angle_selected, 1);
  EXPECT_TRUE(dvd.TrackLists(1).angles.empty());
  EXPECT_EQ(dvd.TrackLists(1).angle_selected, -1);
  dvd.ChooseAngleOf(4, 1);
  EXPECT_EQ(dvd.items[4].start_sector, 6000);
  EXPECT_EQ(dvd.items[4].end_sector, 6999);
  EXPECT_TRUE(dvd.items[4].runs.empty());
  EXPECT_EQ(dvd.items[3].start_sector, 4000) << "the other items keep their angle";
  dvd.ChooseAngleOf(4, 5);  // no such angle
  EXPECT_EQ(dvd.items[4].angle, 2);

  // Each view keeps its angles while the other is shown.
  TRecordingSink titles, chapters;
  dvd.Relist(library, titles, true);
  ASSERT_EQ(dvd.items.size(), 1u);
  EXPECT_EQ(dvd.items[0].angle, 1);
  dvd.ChooseAngleOf(0, 2);
  dvd.Relist(library, chapters, false);
  ASSERT_EQ(dvd.items.size(), 5u);
  EXPECT_EQ(dvd.items[0].angle, 2);
  EXPECT_EQ(dvd.items[4].angle, 2);
  EXPECT_EQ(dvd.items[4].start_sector, 6000);
  EXPECT_EQ(dvd.items[3].angle, 1);
}

// A title's markers: the chapters the chapter view lists, each where the
// cells played before it end, to the frame where the disc tells frames.
TEST(DvdListing, ATitleKnowsWhereItsListedChaptersStart) {
  TIfoCell second_angle = Cell(6000, 8999, 10, 10.2);
  second_angle.angle = 2;
  struct TCase {
    const char* what;
    std::vector<TIfoCell> cells;
    std::vector<double> starts;
    std::vector<int> chapters{};  // none: each cell
  } cases[] = {
      {"to the frame",
       {Cell(0, 1879, 7, 7.8078), Cell(1880, 3916, 8, 8.4084), Cell(3917, 5545, 6, 6.7067)},
       {0, 7.8078, 7.8078 + 8.4084}},
      {"whole seconds where no frames are told",
       {Cell(0, 4999, 10), Cell(5000, 9999, 12)},
       {0, 10}},
      {"a stub is no chapter but takes its time",
       {Cell(0, 400, 0, 0.36), Cell(401, 5000, 10, 10.04), Cell(5001, 9000, 0),
        Cell(9001, 15000, 9)},
       {0.36, 10.40}},
      {"few sectors make no stub", {Cell(0, 300, 10), Cell(301, 600, 10)}, {0, 10}},
      {"chapters of several cells",
       {Cell(0, 899, 8, 8.0), Cell(900, 1319, 4, 4.0), Cell(1320, 2199, 7, 7.88)},
       {0, 12},
       {0, 2}},
      {"the other angle is not played",
       {Cell(0, 2999, 10, 10.2), Cell(3000, 5999, 10, 10.2), second_angle, Cell(9000, 12999, 4)},
       {0, 10.2, 20.4}},
  };
  for (const TCase& c : cases) {
    const std::vector<double> starts = ChapterStarts(c.cells, c.chapters);
    ASSERT_EQ(starts.size(), c.starts.size()) << c.what;
    for (size_t k = 0; k < starts.size(); ++k) EXPECT_NEAR(starts[k], c.starts[k], 1e-9) << c.what;
  }

  // The title carries them; a chapter converted alone has none.
  TFakeLibrary library;
  library.files["/d/VIDEO_TS/VTS_01_0.IFO"].chains = {
      {22, std::vector(cases[0].cells), "", 22.9229}};
  TDvdTitles dvd;
  TRecordingSink sink;
  dvd.AddSource("/d/VIDEO_TS/VTS_01_0.IFO");
  dvd.ListLastSource(library, sink, false);
  ASSERT_EQ(dvd.items.size(), 4u);
  EXPECT_EQ(DvdJobItemOf(dvd.items[0], "Title_01").chapters.size(), 3u);
  for (size_t i = 1; i < dvd.items.size(); ++i)
    EXPECT_TRUE(DvdJobItemOf(dvd.items[i], "  Chapter_01").chapters.empty()) << i;
}

TEST(DvdListing, NumbersRunOnAcrossSourcesAndReachThreeDigits) {
  TFakeLibrary library;
  TFakeFile many;
  for (int i = 0; i < 60; ++i) many.chains.push_back({60, {Cell(i * 2000, i * 2000 + 1500, 60)}});
  library.files["/a/VTS_01_0.IFO"] = many;
  library.files["/b/VTS_01_0.IFO"] = many;
  TDvdTitles dvd;
  TRecordingSink sink;
  for (const char* path : {"/a/VTS_01_0.IFO", "/missing/VTS_01_0.IFO", "/b/VTS_01_0.IFO"}) {
    dvd.AddSource(path);
    dvd.ListLastSource(library, sink, true);
  }
  ASSERT_EQ(sink.captions.size(), 120u);
  EXPECT_EQ(sink.captions[8], "Title_09");
  EXPECT_EQ(sink.captions[60], "Title_61");
  EXPECT_EQ(sink.captions[99], "Title_100");
  EXPECT_EQ(dvd.source_count, 3);
  // A file that cannot be read gives an empty range where it stands.
  EXPECT_EQ(dvd.sources[1].first_item, 60);
  EXPECT_EQ(dvd.sources[1].end_item, 60);
  EXPECT_EQ(dvd.sources[2].first_item, 60);
  EXPECT_EQ(dvd.sources[2].end_item, 120);
}

// A disc's VIDEO_TS.IFO: titles of two title sets, streams of each.
TFakeLibrary TwoSetDisc() {
  TFakeLibrary library;
  TFakeFile set1, set2, vmg;
  set1.audio = {"English AC3 2ch 48kHz (0x80)", "German MPEG-1 2ch 48kHz (0xC0)"};
  set1.subpictures = {"English (0x20)"};
  set2.audio = {"LPCM 2ch 48kHz (0xA0)"};
  set2.video = "MPEG-2 720x480 NTSC 4:3";
  vmg.audio = set1.audio;
  vmg.subpictures = set1.subpictures;
  vmg.chains = {{9, {Cell(0, 4000, 9)}, "/d/VIDEO_TS/VTS_01_0.IFO"},
                {6, {Cell(0, 3000, 6)}, "/d/VIDEO_TS/VTS_02_0.IFO"}};
  library.files["/d/VIDEO_TS/VIDEO_TS.IFO"] = vmg;
  library.files["/d/VIDEO_TS/VTS_01_0.IFO"] = set1;
  library.files["/d/VIDEO_TS/VTS_02_0.IFO"] = set2;
  return library;
}

TEST(DvdListing, ADiscsTitlesCarryTheirOwnTitleSetAndStreams) {
  TFakeLibrary library = TwoSetDisc();
  TDvdTitles dvd;
  TRecordingSink sink;
  dvd.AddSource("/d/VIDEO_TS/VIDEO_TS.IFO");
  dvd.ListLastSource(library, sink, false);
  ASSERT_EQ(dvd.items.size(), 4u);
  EXPECT_EQ(dvd.items[0].path, "/d/VIDEO_TS/VTS_01_0.IFO");
  EXPECT_EQ(dvd.items[2].path, "/d/VIDEO_TS/VTS_02_0.IFO");
  EXPECT_EQ(dvd.items[3].path, "/d/VIDEO_TS/VTS_02_0.IFO");
  EXPECT_EQ(dvd.items[2].audio_id, "0xA0");
  const TTrackLists second = dvd.TrackLists(3);
  EXPECT_EQ(second.audio, std::vector<std::string>{"LPCM 2ch 48kHz (0xA0)"});
  EXPECT_EQ(second.subtitles, std::vector<std::string>{"No Subtitle"});
  EXPECT_EQ(second.audio_selected, 0);
  const TTrackLists first = dvd.TrackLists(1);
  EXPECT_EQ(first.audio.size(), 2u);
  EXPECT_EQ(first.subtitles, std::vector<std::string>({"No Subtitle", "English (0x20)"}));
  // Each title set's .ifo is read once per listing.
  EXPECT_EQ(std::count(library.opened.begin(), library.opened.end(), "/d/VIDEO_TS/VTS_02_0.IFO"),
            1);
}

TEST(DvdListing, ASourceWithoutAudioGivesNoAudioId) {
  TFakeLibrary library;
  TFakeFile silent;
  silent.chains = {{10, {Cell(0, 5000, 10)}}};
  library.files["/s/VTS_01_0.IFO"] = silent;
  TDvdTitles dvd;
  TRecordingSink sink;
  dvd.AddSource("/s/VTS_01_0.IFO");
  dvd.ListLastSource(library, sink, false);
  ASSERT_EQ(dvd.items.size(), 2u);
  EXPECT_EQ(dvd.items[0].audio_id, "0");
  EXPECT_EQ(dvd.items[1].audio_id, "0");
  EXPECT_TRUE(dvd.TrackLists(0).audio.empty());
  EXPECT_EQ(dvd.TrackLists(0).audio_selected, -1);
}

TEST(DvdListing, RelistingKeepsEachViewsChoicesAndMarks) {
  TFakeLibrary library = TwoSetDisc();
  TDvdTitles dvd;
  TRecordingSink sink;
  dvd.AddSource("/d/VIDEO_TS/VIDEO_TS.IFO");
  dvd.ListLastSource(library, sink, true);
  dvd.Marks(true) = {false, true};
  dvd.ChooseAudio(0, 1, "German MPEG-1 2ch 48kHz (0xC0)");
  dvd.ChooseSubtitle(1, 1, "English (0x20)");
  EXPECT_EQ(dvd.items[0].audio_id, "0xC0");
  TRecordingSink relisted;
  dvd.Relist(library, relisted, false);
  EXPECT_EQ(dvd.items.size(), 4u);
  // The chapters choose for themselves; the titles' choices wait for them.
  EXPECT_EQ(dvd.items[0].audio_id, "0x80");
  EXPECT_EQ(dvd.audio_choice, std::vector<int>(4, 0));
  EXPECT_EQ(dvd.subtitle_choice, std::vector<int>(4, 0));
  dvd.ChooseSubtitle(2, 1, "English (0x20)");
  // Each listing tells its own items from 0.
  const auto relist = [&](bool title_view) {
    TRecordingSink fresh;
    dvd.Relist(library, fresh, title_view);
  };
  relist(true);
  ASSERT_EQ(dvd.items.size(), 2u);
  EXPECT_EQ(dvd.audio_choice, std::vector<int>({1, 0}));
  EXPECT_EQ(dvd.subtitle_choice, std::vector<int>({0, 1}));
  EXPECT_EQ(dvd.items[0].audio_id, "0xC0");
  EXPECT_EQ(dvd.items[0].subtitle_id, "0");
  EXPECT_EQ(dvd.items[1].subtitle_id, "0x20");
  relist(false);
  EXPECT_EQ(dvd.subtitle_choice, std::vector<int>({0, 0, 1, 0}));
  EXPECT_EQ(dvd.items[2].subtitle_id, "0x20");
  EXPECT_TRUE(dvd.Marks(false).empty());
  EXPECT_EQ(dvd.Marks(true), std::vector<bool>({false, true}));
  // A view whose disc now gives more items checks the new ones.
  dvd.Marks(false) = {false};
  dvd.FillMarks(false);
  EXPECT_EQ(dvd.Marks(false), std::vector<bool>({false, true, true, true}));
  // A new disc starts over.
  dvd.Reset();
  dvd.AddSource("/d/VIDEO_TS/VIDEO_TS.IFO");
  TRecordingSink first;
  dvd.ListLastSource(library, first, false);
  relist(true);
  relist(false);
  EXPECT_EQ(dvd.subtitle_choice, std::vector<int>(4, 0));
}

TEST(DvdListing, RemovingItemsKeepsTablesAndRangesAligned) {
  TFakeLibrary library = TwoSetDisc();
  TDvdTitles dvd;
  TRecordingSink sink;
  dvd.AddSource("/d/VIDEO_TS/VIDEO_TS.IFO");
  dvd.ListLastSource(library, sink, false);
  dvd.Marks(false) = {true, false, true, false};
  dvd.Marks(true) = {true, true};
  dvd.ChooseSubtitle(3, 0, "No Subtitle");
  dvd.ChooseAudio(3, 0, "LPCM 2ch 48kHz (0xA0)");
  dvd.RemoveItems({0, 2}, false);
  ASSERT_EQ(dvd.items.size(), 2u);
  EXPECT_EQ(dvd.cell_map.size(), 2u);
  EXPECT_EQ(dvd.audio_choice.size(), 2u);
  EXPECT_EQ(dvd.Marks(false), std::vector<bool>({false, false}));
  EXPECT_TRUE(dvd.Marks(true).empty());
  EXPECT_EQ(dvd.items[1].audio_id, "0xA0");
  EXPECT_EQ(dvd.sources[0].end_item, 2);
}

TEST(DvdTexts, NumbersSizesAndStreamIdentifiers) {
  EXPECT_EQ(ItemNumberText(0), "00");
  EXPECT_EQ(ItemNumberText(5), "05");
  EXPECT_EQ(ItemNumberText(10), "10");
  EXPECT_EQ(ItemNumberText(100), "100");

  EXPECT_EQ(FrameSizeWord("MPEG-2 720x576 PAL 16:9"), "720x576");
  EXPECT_EQ(FrameSizeWord("MPEG-2 720x576"), "");
  EXPECT_EQ(FrameSizeWord(""), "");

  EXPECT_EQ(DvdFrameRate("MPEG-2 720x480 NTSC 16:9"), "30000/1001");
  EXPECT_EQ(DvdFrameRate("MPEG-1 352x288 PAL 4:3"), "25");
  EXPECT_EQ(DvdFrameRate("MPEG-2 720x576"), "");

  struct TCase {
    const char* text;
    const char* id;
  } cases[] = {
      {"English AC3 6ch 48kHz (0x80)", "0x80"},
      {"English (0x20) (0x21)", "0x20"},
      {"No Subtitle", "0"},
      {"Unmarked stream", "0"},
      {"(0x80)", "0x80"},
      {"x)", "x"},
  };
  for (const TCase& c : cases) EXPECT_EQ(StreamIdentifier(c.text), c.id) << c.text;
}

TEST(DvdLookups, MainTitleIsTheWidestSpanEarliestOnATie) {
  auto items = [](std::vector<std::pair<int32_t, int32_t>> spans) {
    std::vector<TConvertInfo> list;
    for (auto [start, end] : spans) {
      TConvertInfo item;
      item.start_sector = start;
      item.end_sector = end;
      list.push_back(item);
    }
    return list;
  };
  EXPECT_EQ(MainTitle({}), 0);
  EXPECT_EQ(MainTitle(items({{0, 0}, {5, 5}})), 0);
  EXPECT_EQ(MainTitle(items({{0, 100}, {0, 300}, {100, 400}})), 1);
  EXPECT_EQ(MainTitle(items({{0, 100}, {50, 40}, {0, 200}})), 2);
}

TEST(DvdLookups, PositionLookupInterpolatesInsideChaptersOnly) {
  const std::vector<TCellMapEntry> map = {
      {0, 0, 0, 0, true},                                  // a title
      {0, 1000, 0, 10, false},                             // 0..10 s
      {1001, 3001, 10, 20, false},                         // 10..20 s
      {0, 0, 0, 0, true},          {0, 999, 0, 3, false},  // another title's first chapter
  };
  struct TCase {
    int time;
    int32_t sector;
  } cases[] = {
      {0, 0},                // on an edge: every title starts here
      {5, 500},   {10, 0},   // edges do not count
      {15, 2001}, {1, 100},  // the first title's chapter comes first
      {20, 0},    {25, 0},  {-1, 0},
  };
  for (const TCase& c : cases) EXPECT_EQ(PositionLookup(map, c.time), c.sector) << c.time;
  // The quotient is rounded: 2 * 999 / 3 = 666, 1 * 1000 / 3 = 333.33.
  EXPECT_EQ(PositionLookup({{0, 1000, 0, 3, false}}, 1), 333);
  EXPECT_EQ(PositionLookup({{0, 1001, 0, 2, false}}, 1), 501);
}

}  // namespace
}  // namespace fp
