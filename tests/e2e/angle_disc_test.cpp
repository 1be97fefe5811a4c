// A title with an interleaved angle block, through the batch front and the
// encoder: it lists its angles, never the hidden angle's cell as a chapter,
// and --angle N converts angle N's pictures, its chapters and its length.
#include "fixtures/angle_disc.h"

#include <gtest/gtest.h>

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

class AngleDisc : public ::testing::Test {
 protected:
  // framepress-dvd with args, without a display.
  TRunResult Batch(const std::vector<std::string>& args) {
    return e2e::Run(e2e::BatchCommand("framepress-dvd", config_.path().toStdString(), args), {},
                    300);
  }

  // --convert into a folder of its own (Matroska, H.264, 320x240): the one
  // file made.
  std::string Convert(const std::vector<std::string>& more, const std::string& name) {
    const std::string folder = out_.path().toStdString() + "/" + name;
    std::vector<std::string> args = {"--convert", "--profile", "125", "--size",
                                     "320x240",   "--output",  folder};
    args.insert(args.end(), more.begin(), more.end());
    args.push_back(fixtures::AngleDisc());
    const TRunResult run = Batch(args);
    EXPECT_EQ(run.status, 0) << run.out;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) return entry.path().string();
    return {};
  }

  QTemporaryDir config_, out_;
};

TEST_F(AngleDisc, ListsItsAnglesAndConvertsTheAngleChosen) {
  const TRunResult list = Batch({"--list", fixtures::AngleDisc()});
  ASSERT_EQ(list.status, 0) << list.out;
  EXPECT_NE(list.out.find("Title_01  352x288 4:3  00:00:12  2 angles  (the main title)\n"
                          "    Chapter_01  00:00:07  2 angles\n"
                          "    Chapter_02  00:00:04\n"
                          "  --audio-track:"),
            std::string::npos)
      << list.out;

  // Angle 2: the green cell (8.0 s), then the blue chapter (4.2 s); the
  // markers where the chapters start. dvdauthor cut the cells on picture
  // groups: angle 1 plays 7.8 s, angle 2 from 7.8 s to 15.8 s of the clip.
  const std::string second = Convert({"--angle", "2"}, "second");
  ASSERT_EQ(fs::path(second).filename(), "Title_01.mkv");
  EXPECT_NEAR(Duration(second), 12.2, 2 * kFrame);
  // The angles lie in turns on the disc, half a second of each: every
  // second of the block is angle 2's.
  for (double at = 0.3; at < 8; at += 1)
    EXPECT_LE(ColourDistance(MeanColour(second, at), fixtures::kAngleColours[1]), 40) << at;
  EXPECT_LE(ColourDistance(MeanColour(second, 10), fixtures::kAngleColours[2]), 40);
  const std::vector<double> starts = ChapterStarts(second);
  ASSERT_EQ(starts.size(), 2u) << second;
  EXPECT_NEAR(starts[1], 8, kFrame);

  // The first angle without --angle, the block's chapter alone.
  const std::string first = Convert({"--chapter", "1"}, "first");
  EXPECT_NEAR(Duration(first), 7.8, 2 * kFrame);
  for (double at = 0.8; at < 7.5; at += 1)
    EXPECT_LE(ColourDistance(MeanColour(first, at), fixtures::kAngleColours[0]), 40) << at;

  // An angle the title does not have.
  const TRunResult third =
      Batch({"--convert", "--profile", "125", "--output", out_.path().toStdString() + "/third",
             "--angle", "3", fixtures::AngleDisc()});
  EXPECT_EQ(third.status, 2) << third.out;
  EXPECT_NE(third.out.find("--angle 3: title 1 has 2 angles"), std::string::npos) << third.out;
}

}  // namespace
}  // namespace fp::e2e
