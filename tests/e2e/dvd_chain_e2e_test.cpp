// A DVD title converts what its chain plays, listed and prepared as the
// program does: cells out of sector order in the chain's order, an angle
// block as its first angle; and an encrypted disc is told, not converted.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "convert/dvd_job.h"
#include "encoder_support.h"
#include "fixtures/dvd_fixture.h"
#include "sources/dvd_titles.h"
#include "sources/ifo_library.h"
#include "vts/vts.h"

namespace fp::e2e {
namespace {

class TNoSink : public IDvdItemSink {
 public:
  void AppendItem(int, const TListedItem&) override {}
};

// The disc's items as the DVD edition lists them from the title set's .ifo.
TDvdTitles List(const std::string& disc, bool title_view) {
  TDvdTitles dvd;
  TNoSink sink;
  dvd.AddSource(fixtures::DvdFolder(disc) + "/VIDEO_TS/VTS_01_0.IFO");
  dvd.ListLastSource(IfoLibrary(), sink, title_view);
  return dvd;
}

// The job the program prepares for item i, converted by register.dat into
// dir; the output's path, or "" with the encoder's words in out.
std::string ConvertItem(const TDvdTitles& dvd, int i, const TScratchDir& dir, TRunResult& run) {
  intputrec job;
  std::string reason;
  EXPECT_TRUE(PrepareDvdJob(DvdJobItemOf(dvd.items.at(i), "Title_01"), dir.path() + "/", ".mkv",
                            job, reason))
      << reason;
  const std::vector<std::string> options = {
      "-vcodec", "mpeg4",   "-qscale", "3",  "-s",
      "360x288", "-acodec", "aac",     "-t", job.limit_opt.substr(4)};
  run = Convert(job.input, options, job.output);
  return run.status == 0 ? job.output : "";
}

// Which of the disc's four colours the picture at seconds shows, by its mean.
int ColourAt(const std::string& path, double seconds) {
  TRunResult r = Run({"ffmpeg", "-v", "error", "-ss", std::to_string(seconds), "-i", "file:" + path,
                      "-frames:v", "1", "-vf", "scale=1:1:flags=area", "-pix_fmt", "rgb24", "-f",
                      "rawvideo", "pipe:1"});
  if (r.out.size() != 3) return -1;
  int best = -1, best_distance = 1 << 30;
  for (int k = 0; k < 4; ++k) {
    int distance = 0;
    for (int c = 0; c < 3; ++c) {
      const int want = fixtures::kCellColours[k] >> (16 - 8 * c) & 0xff;
      distance += std::abs(static_cast<unsigned char>(r.out[c]) - want);
    }
    if (distance < best_distance) best = k, best_distance = distance;
  }
  return best_distance < 90 ? best : -1;
}

enum { kRed, kGreen, kBlue, kYellow };

struct TChainCase {
  const char* disc;
  std::vector<int> colours;  // each 3 s of the output, in order
};

void PrintTo(const TChainCase& c, std::ostream* os) {
  *os << c.disc;
}

class DvdChain : public ::testing::TestWithParam<TChainCase> {};

// Judged by the pictures: each three seconds of the output show the colour of
// the cell the chain plays then.
TEST_P(DvdChain, ATitleConvertsTheCellsItsChainPlaysInItsOrder) {
  const TChainCase& c = GetParam();
  TDvdTitles dvd = List(c.disc, true);
  ASSERT_EQ(dvd.items.size(), 1u);
  TScratchDir dir;
  TRunResult run;
  const std::string output = ConvertItem(dvd, 0, dir, run);
  ASSERT_FALSE(output.empty()) << run.out;
  // The chain's time is whole seconds (as listed) after every cell's frames.
  EXPECT_NEAR(Duration(output), 3.0 * c.colours.size(), 0.5);
  std::vector<int> seen;
  for (size_t k = 0; k < c.colours.size(); ++k) seen.push_back(ColourAt(output, 3.0 * k + 1.5));
  EXPECT_EQ(seen, c.colours);
}

INSTANTIATE_TEST_SUITE_P(Discs, DvdChain,
                         ::testing::Values(TChainCase{"colours", {kRed, kGreen, kBlue, kYellow}},
                                           TChainCase{"colours_reordered",
                                                      {kBlue, kRed, kGreen, kYellow}},
                                           TChainCase{"colours_angles", {kRed, kGreen, kYellow}}),
                         [](const auto& info) { return std::string(info.param.disc); });

// A disc whose chain is one run of sectors names it as before.
TEST(DvdChainAddress, OneRunReadsAsBefore) {
  TDvdTitles dvd = List("colours", false);
  ASSERT_EQ(dvd.items.size(), 5u);
  EXPECT_TRUE(dvd.items[0].runs.empty());
  TDvdTitles reordered = List("colours_reordered", false);
  ASSERT_EQ(reordered.items.size(), 5u);
  const TConvertInfo& title = reordered.items[0];
  // Listed as before: from the first cell's start to the last cell's end,
  // every cell a chapter in the chain's order.
  EXPECT_EQ(title.start_sector, dvd.items[3].start_sector);
  EXPECT_EQ(title.end_sector, dvd.items[4].end_sector);
  EXPECT_EQ(title.runs,
            (std::vector<vts::TSectorRun>{{dvd.items[3].start_sector, dvd.items[3].end_sector},
                                          {dvd.items[1].start_sector, dvd.items[2].end_sector},
                                          {dvd.items[4].start_sector, dvd.items[4].end_sector}}));
}

// A chapter of the reordered title is its one cell: the chain's first is
// the blue one.
TEST(DvdChainAddress, AChapterConvertsItsOwnCell) {
  TDvdTitles dvd = List("colours_reordered", false);
  ASSERT_EQ(dvd.items.size(), 5u);
  TScratchDir dir;
  TRunResult run;
  const std::string output = ConvertItem(dvd, 1, dir, run);
  ASSERT_FALSE(output.empty()) << run.out;
  // The limit is the cell's listed time, whole seconds.
  const double seconds = Duration(output);
  EXPECT_GT(seconds, 1.9);
  EXPECT_LT(seconds, 3.3);
  for (double at : {0.3, 1.5, seconds - 0.3}) EXPECT_EQ(ColourAt(output, at), kBlue) << at;
}

// Scrambled sectors and no decryption: the disc lists, the job fails with one
// line that says so and leaves nothing behind.
TEST(DvdEncrypted, ListsButTheJobFailsWithOneClearLine) {
  TDvdTitles dvd = List("colours_scrambled", true);
  ASSERT_EQ(dvd.items.size(), 1u);
  TScratchDir dir;
  TRunResult run;
  EXPECT_EQ(ConvertItem(dvd, 0, dir, run), "");
  EXPECT_NE(run.status, 0);
  // The first pack (navigation) is never scrambled; the next one is.
  EXPECT_EQ(run.out, "register.dat: " + std::string(vts::kEncrypted) +
                         ": sector 1 of title set 01 under " +
                         fixtures::DvdFolder("colours_scrambled") +
                         " is scrambled (CSS) and no DVD decryption library (libdvdcss) could "
                         "unscramble it\r\n");
  EXPECT_TRUE(dir.Names().empty());
}

// Scrambled sectors that come only after the first megabyte: the encoder has
// begun, and still fails with the line and leaves no file.
TEST(DvdEncrypted, ScrambledFurtherOnFailsTheJobToo) {
  TScratchDir disc;
  const std::string root = disc / "disc";
  std::filesystem::copy(fixtures::DvdFolder("colours"), root,
                        std::filesystem::copy_options::recursive);
  const auto read = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string vob = "/VIDEO_TS/VTS_01_1.VOB";
  std::string bytes = read(root + vob);
  const std::string scrambled = read(fixtures::DvdFolder("colours_scrambled") + vob);
  constexpr size_t kFrom = 3000 * 2048;
  ASSERT_GT(bytes.size(), kFrom);
  bytes.replace(kFrom, std::string::npos, scrambled.substr(kFrom));
  std::ofstream(root + vob, std::ios::binary | std::ios::trunc) << bytes;

  TScratchDir dir;
  TRunResult run =
      Convert("vts://01*0*" + std::to_string(bytes.size() / 2048 - 1) + "*0x80*0*/" + root,
              {"-vcodec", "mpeg4", "-s", "360x288", "-acodec", "aac"}, dir / "t.mkv");
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.out.find("register.dat: " + std::string(vts::kEncrypted) + ": sector 3000 "),
            std::string::npos)
      << run.out;
  EXPECT_TRUE(dir.Names().empty());
}

}  // namespace
}  // namespace fp::e2e
