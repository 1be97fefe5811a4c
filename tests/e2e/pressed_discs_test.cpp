// Discs as they are pressed, through the batch front and the encoder: a
// chapter of two cells lists and converts whole and a title keeps the disc's
// chapters as markers; a half-width title set stays half width; a long-play
// disc lists every title and chapter; a FIFO in a VOB's place is refused at
// once, by name.
#include "fixtures/pressed_discs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "encoder_support.h"
#include "fixtures/fixtures.h"

namespace fp::e2e {
namespace {

namespace fs = std::filesystem;

constexpr double kFrame = 1 / 25.0;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

class PressedDiscs : public ::testing::Test {
 protected:
  // framepress-dvd with args, without a display.
  TRunResult Batch(const std::vector<std::string>& args, double timeout = 300) {
    return e2e::Run(e2e::BatchCommand("framepress-dvd", config_.path().toStdString(), args), {},
                    timeout);
  }

  // --convert into a folder of its own (profile 125: Matroska, H.264): the
  // one file made.
  std::string Convert(const std::vector<std::string>& more, const std::string& disc,
                      const std::string& name, const std::string& profile = "125") {
    const std::string folder = out_.path().toStdString() + "/" + name;
    std::vector<std::string> args = {"--convert", "--profile", profile, "--output", folder};
    args.insert(args.end(), more.begin(), more.end());
    args.push_back(disc);
    const TRunResult run = Batch(args);
    EXPECT_EQ(run.status, 0) << run.out;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) return entry.path().string();
    return {};
  }

  QTemporaryDir config_, out_;
};

TEST_F(PressedDiscs, AChapterOfTwoCellsListsAndConvertsAsOne) {
  const std::string disc = fixtures::PressedDisc("two_cell_chapter");
  const TRunResult list = Batch({"--list", disc});
  ASSERT_EQ(list.status, 0) << list.out;
  EXPECT_NE(list.out.find("Title_01  352x288 4:3  00:00:20  (the main title)\n"
                          "    Chapter_01  00:00:12\n"
                          "    Chapter_02  00:00:08\n"
                          "  --audio-track:"),
            std::string::npos)
      << list.out;

  // Chapter 1 whole: its red cell and its green one, 12 s.
  const std::string chapter = Convert({"--size", "320x240", "--chapter", "1"}, disc, "chapter");
  ASSERT_EQ(fs::path(chapter).filename(), "Chapter_01.mkv");
  EXPECT_NEAR(Duration(chapter), 12, 2 * kFrame);
  EXPECT_LE(ColourDistance(MeanColour(chapter, 1), fixtures::kPressedColours[0]), 40);
  EXPECT_LE(ColourDistance(MeanColour(chapter, 11), fixtures::kPressedColours[1]), 40);

  // The title carries the disc's two chapters as markers, not its cells.
  const std::string title = Convert({"--size", "320x240"}, disc, "title");
  const std::vector<double> starts = ChapterStarts(title);
  ASSERT_EQ(starts.size(), 2u) << title;
  EXPECT_NEAR(starts[0], 0, kFrame);
  EXPECT_NEAR(starts[1], 12, kFrame);
  EXPECT_NEAR(Duration(title), 20, 2 * kFrame);
}

// The middle title set is 352x576 at 4:3: converted at the original size it
// stays 352 wide and is shown at 4:3.
TEST_F(PressedDiscs, AHalfWidthTitleSetKeepsItsSizeAndShape) {
  const std::string disc = fixtures::PressedDisc("three_sizes");
  const TRunResult list = Batch({"--list", disc});
  ASSERT_EQ(list.status, 0) << list.out;
  for (const char* line : {"Title_01  704x576 16:9  00:00:02", "Title_02  352x576 4:3  00:00:02",
                           "Title_03  352x288 4:3  00:00:02"})
    EXPECT_NE(list.out.find(line), std::string::npos) << line << "\n" << list.out;

  const std::string output =
      Convert({"--size", "original", "--title", "2"}, disc, "half", "2");  // AVI, DivX
  ASSERT_FALSE(output.empty());
  auto video = Ffprobe(output, "v:0", "stream=width,height,display_aspect_ratio");
  EXPECT_EQ(video["width"], "352");
  EXPECT_EQ(video["height"], "576");
  EXPECT_EQ(video["display_aspect_ratio"], "4:3");
}

TEST_F(PressedDiscs, ALongPlayDiscListsEveryTitleAndChapter) {
  const std::string disc = fixtures::PressedDisc("long_play");
  for (const std::string& source : {disc, disc + "/VIDEO_TS/VTS_01_0.IFO"}) {
    SCOPED_TRACE(source);
    const TRunResult list = Batch({"--list", source});
    ASSERT_EQ(list.status, 0) << list.out;
    std::vector<std::string> items;  // titles and chapters, as named
    for (const std::string& line : Lines(list.out))
      if (line.starts_with("Title_") || line.starts_with("    Chapter_"))
        items.push_back(line.substr(0, line.find("  ", line.find_first_not_of(' '))));
    EXPECT_EQ(items,
              (std::vector<std::string>{"Title_01", "    Chapter_01", "Title_02", "    Chapter_01",
                                        "    Chapter_02", "    Chapter_03"}))
        << list.out;
    EXPECT_NE(list.out.find("Title_01  352x480 4:3  00:00:15"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("Title_02  352x480 4:3  00:00:30"), std::string::npos) << list.out;
  }
}

// A FIFO where a VOB should be would hold the job until the stall watch
// ends it; it is refused before anything waits on it.
TEST_F(PressedDiscs, AFifoInAVobsPlaceIsRefusedAtOnceByName) {
  TScratchDir scratch;
  const std::string video_ts = scratch / "VIDEO_TS";
  fs::create_directories(video_ts);
  const fs::path from = fs::path(fixtures::PressedDisc("two_cell_chapter")) / "VIDEO_TS";
  for (const char* name : {"VIDEO_TS.IFO", "VIDEO_TS.BUP", "VTS_01_0.IFO", "VTS_01_0.BUP"})
    fs::copy_file(from / name, fs::path(video_ts) / name);
  const std::string fifo = video_ts + "/VTS_01_1.VOB";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

  const TRunResult run =
      Batch({"--convert", "--profile", "125", "--output", scratch / "out", scratch.path()}, 60);
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.out.find(fifo + " is not a regular file"), std::string::npos) << run.out;
  EXPECT_LT(run.seconds, 5) << "refused, not left to the stall watch";

  // The encoder given the address alone refuses it too.
  const TRunResult encoder =
      e2e::Convert("vts://01*0*100*0*0*/" + scratch.path(), {"-t", "1"}, scratch / "x.mkv");
  EXPECT_NE(encoder.status, 0);
  EXPECT_NE(encoder.out.find(fifo + " is not a regular file"), std::string::npos) << encoder.out;
  EXPECT_LT(encoder.seconds, 5);
}

}  // namespace
}  // namespace fp::e2e
