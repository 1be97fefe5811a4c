// A 16:9 NTSC disc as people own them, through the DVD edition's batch
// front: its test card's disc stays round, its chapters convert whole, and
// the front lists and chooses titles, chapters and tracks.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "e2e/encoder_support.h"
#include "fixtures/dvd_fixture.h"
#include "fixtures/fixtures.h"

namespace fp {
namespace {

namespace fs = std::filesystem;
using e2e::TRunResult;

class DvdShapeTest : public testing::Test {
 protected:
  // framepress-dvd with settings of the test's own (none at first: a new
  // user's) and no display.
  TRunResult Run(std::vector<std::string> args) {
    return e2e::Run(e2e::BatchCommand("framepress-dvd", config_.path().toStdString(), args), {},
                    600);
  }
  std::string Out(const std::string& name) const { return out_.path().toStdString() + "/" + name; }

  const std::string disc_ = fixtures::DvdFolder("ntsc_wide");
  QTemporaryDir config_, out_;
};

// A ratio such as "32:27"; 1 for none.
double Ratio(const std::string& text) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos) return 1;
  const double den = std::atof(text.c_str() + colon + 1);
  return den > 0 ? std::atof(text.c_str()) / den : 1;
}

struct TShown {
  int width = 0, height = 0;
  double disc = 0;  // the card's disc, its width over its height as shown
};

// The output's frame size, and its test card's disc measured as a player
// shows the picture (the output's pixel shape counted).
TShown Measure(const std::string& path) {
  auto v = e2e::Ffprobe(path, "v:0", "stream=width,height,sample_aspect_ratio");
  TShown shown{std::atoi(v["width"].c_str()), std::atoi(v["height"].c_str()), 0};
  const std::string frame = e2e::Frame(path, 1.0);  // 720x576 grey
  if (frame.empty() || shown.height == 0) return shown;
  int left = 720, right = -1, top = 576, bottom = -1;
  for (int y = 0; y < 576; ++y)
    for (int x = 0; x < 720; ++x)
      if (static_cast<unsigned char>(frame[y * 720 + x]) > 170) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  if (right < 0) return shown;
  const double sar = v["sample_aspect_ratio"] == "N/A" ? 1 : Ratio(v["sample_aspect_ratio"]);
  const double across = (right - left + 1) / 720.0 * shown.width * sar;
  const double down = (bottom - top + 1) / 576.0 * shown.height;
  shown.disc = across / down;
  return shown;
}

double Seconds(const std::string& path) {
  return std::atof(e2e::Ffprobe(path, "", "format=duration")["duration"].c_str());
}

TEST_F(DvdShapeTest, TheCardsDiscStaysRoundUnlessAStretchIsAskedFor) {
  struct TCase {
    const char* what;
    std::vector<std::string> options;
    int width, height;
    double disc;
  };
  // Profile 2 (AVI, DivX) in a new user's settings picks 640x480. The
  // disc is 16:9: fitted into 4:3 it keeps its shape; stretched to the
  // size it is 0.75 as wide as tall; the disc's own size plays at 16:9.
  const TCase cases[] = {
      {"the defaults", {}, 640, 480, 1.0},
      {"the original size", {"--size", "The original width and height"}, 720, 480, 1.0},
      {"a stretch", {"--stretch"}, 640, 480, 0.75},
      {"the original size, stretched", {"--size", "original", "--stretch"}, 720, 480, 1.0},
  };
  int n = 0;
  for (const TCase& c : cases) {
    const std::string folder = Out(std::to_string(n++));
    std::vector<std::string> args = {"--convert", "--profile", "2",   "--chapter",
                                     "3",         "--output",  folder};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(disc_);
    const TRunResult run = Run(args);
    ASSERT_EQ(run.status, 0) << c.what << "\n" << run.out;
    const TShown shown = Measure(folder + "/Chapter_03.avi");
    EXPECT_EQ(shown.width, c.width) << c.what;
    EXPECT_EQ(shown.height, c.height) << c.what;
    EXPECT_NEAR(shown.disc, c.disc, 0.04) << c.what;
  }
}

TEST_F(DvdShapeTest, EachChapterConvertsToItsPlayingTime) {
  // The cells hold 234, 252 and 201 pictures at 29.97 a second.
  const double cells[] = {234 * 1001 / 30000.0, 252 * 1001 / 30000.0, 201 * 1001 / 30000.0};
  const TRunResult run = Run({"--convert", "--profile", "2", "--size", "1", "--chapter", "1-3",
                              "--output", Out("chapters"), disc_});
  ASSERT_EQ(run.status, 0) << run.out;
  for (int k = 0; k < 3; ++k) {
    const std::string file = Out("chapters/Chapter_0" + std::to_string(k + 1) + ".avi");
    EXPECT_NEAR(Seconds(file), cells[k], 0.1) << file;
  }
}

TEST_F(DvdShapeTest, ListsTitlesChaptersAndTracksAndChoosesThem) {
  TRunResult run = Run({"--list", disc_});
  ASSERT_EQ(run.status, 0) << run.out;
  // The times are whole seconds, as the window shows them.
  EXPECT_EQ(run.out,
            "Title_01  720x480 16:9  00:00:22  (the main title)\n"
            "    Chapter_01  00:00:07\n"
            "    Chapter_02  00:00:08\n"
            "    Chapter_03  00:00:06\n"
            "  --audio-track:\n"
            "    1  English AC3 1ch 48kHz (0x80)\n"
            "    2  German MPEG-1 2ch 48kHz (0xC0)\n"
            "  --subtitle:\n"
            "    0  No Subtitle\n");

  run = Run({"--convert", "--profile", "2", "--size", "1", "--chapter", "3", "--audio-track", "2",
             "--output", Out("second"), disc_});
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NEAR(e2e::ToneHz(Out("second/Chapter_03.avi")), 880, 30);

  run = Run({"--convert", "--profile", "2", "--size", "1", "--chapter", "3", "--audio-track",
             "none", "--output", Out("silent"), disc_});
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_TRUE(e2e::Ffprobe(Out("silent/Chapter_03.avi"), "a:0", "stream=codec_name").empty());

  struct TBad {
    std::vector<std::string> args;
    const char* says;
  };
  const TBad bad[] = {
      {{"--chapter", "2,4"}, "--chapter 4: Title_01 has the chapters 1, 2, 3"},
      {{"--audio-track", "3"}, "--audio-track 3: title 1 has 2 audio tracks"},
      {{"--subtitle", "1"}, "--subtitle 1: title 1 has 0 subtitles"},
  };
  for (const TBad& b : bad) {
    std::vector<std::string> args = {"--convert", "--profile", "2", "--output", Out("bad")};
    args.insert(args.end(), b.args.begin(), b.args.end());
    args.push_back(disc_);
    run = Run(args);
    EXPECT_EQ(run.status, 2) << run.out;
    EXPECT_NE(run.out.find(b.says), std::string::npos) << run.out;
    EXPECT_FALSE(fs::exists(Out("bad")) && !fs::is_empty(Out("bad")));
  }
}

}  // namespace
}  // namespace fp
