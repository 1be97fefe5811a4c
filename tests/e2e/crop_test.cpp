// Letterboxed films lose their black bars where the output's size is free:
// at the source's own size the output is the picture alone, and a device's
// size fits the cropped picture keeping its shape. Judged by ffmpeg's
// cropdetect over the outputs and by the test card's circle as shown.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "encoder_support.h"
#include "fixtures/fixtures.h"
#include "fixtures/letterbox.h"

namespace fp::e2e {
namespace {

double Ratio(const std::string& text) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos) return 1;
  const double den = std::atof(text.c_str() + colon + 1);
  return den > 0 ? std::atof(text.c_str()) / den : 1;
}

struct TLooked {
  int width = 0, height = 0;
  double sar = 1;
  double bars = -1;     // share of the frame that cropdetect finds black, past the dark opening
  double circle = 0;    // the circle's width over its height, as shown
  double subtitle = 0;  // the burnt-in box's width over its height, as shown; 0 none
};

TLooked Look(const std::string& path) {
  auto v = Ffprobe(path, "v:0", "stream=width,height,sample_aspect_ratio");
  TLooked looked;
  looked.width = std::atoi(v["width"].c_str());
  looked.height = std::atoi(v["height"].c_str());
  const std::string& sar = v["sample_aspect_ratio"];
  looked.sar = sar.empty() || sar == "N/A" || sar == "0:1" ? 1 : Ratio(sar);
  if (looked.width == 0 || looked.height == 0) return looked;

  const TRunResult detect =
      Run({"ffmpeg", "-hide_banner", "-nostdin", "-ss", "1.5", "-i", path, "-map", "0:v:0", "-vf",
           "cropdetect=round=2:reset=0", "-an", "-f", "null", "-"});
  const size_t at = detect.out.rfind(" x1:");
  if (at != std::string::npos) {
    auto number = [&](const char* key) {
      const size_t k = detect.out.find(key, at);
      return k == std::string::npos ? 0 : std::atoi(detect.out.c_str() + k + std::strlen(key));
    };
    const double kept = static_cast<double>(number(" w:")) * number(" h:");
    looked.bars = 1 - kept / (static_cast<double>(looked.width) * looked.height);
  }

  // The circle is centred: its extent along the middle row and column.
  const std::string frame = Frame(path, 2.5);  // 720x576 grey
  if (frame.empty()) return looked;
  auto bright = [&](int x, int y) { return static_cast<unsigned char>(frame[y * 720 + x]) > 170; };
  int left = 360, right = 360, top = 288, bottom = 288;
  while (left > 0 && bright(left - 1, 288)) --left;
  while (right < 719 && bright(right + 1, 288)) ++right;
  while (top > 0 && bright(360, top - 1)) --top;
  while (bottom < 575 && bright(360, bottom + 1)) ++bottom;
  const double x_scale = looked.width * looked.sar / 720.0, y_scale = looked.height / 576.0;
  if (bright(360, 288))
    looked.circle = (right - left + 1) * x_scale / ((bottom - top + 1) * y_scale);
  // Anything bright below the circle is the subtitle.
  int sl = 720, sr = -1, st = 576, sb = -1;
  for (int y = bottom + 8; y < 576; ++y)
    for (int x = 0; x < 720; ++x)
      if (bright(x, y)) {
        sl = std::min(sl, x), sr = std::max(sr, x);
        st = std::min(st, y), sb = std::max(sb, y);
      }
  if (sr >= 0) looked.subtitle = (sr - sl + 1) * x_scale / ((sb - st + 1) * y_scale);
  return looked;
}

struct TCase {
  const char* what;
  std::vector<std::string> options;
  int width, height;
  bool bars;  // whether the output may keep black bars
};

TEST(CropTest, ALetterboxedFileLosesItsBarsWhereTheSizeIsFree) {
  const std::string film = fixtures::Letterbox("film.mp4");  // 640x360, bars of 44
  const std::vector<std::string> common = {"-vcodec", "libx264", "-b", "1500000", "-an"};
  const TCase cases[] = {
      {"the original size", {"-s", "640x360", "-aspect", "1.7778", "-keepaspect"}, 640, 272, false},
      {"no size given", {}, 640, 272, false},
      {"fitted at a device size",
       {"-s", "320x240", "-aspect", "1.3333", "-keepaspect"},
       320,
       240,
       true},
      {"automatic, said so", {"-s", "640x360", "-keepaspect", "-crop", "auto"}, 640, 272, false},
      {"off", {"-s", "640x360", "-keepaspect", "-crop", "none"}, 640, 360, true},
      {"bars given", {"-s", "640x360", "-keepaspect", "-crop", "40:40:0:0"}, 640, 280, true},
      // Stretched to a size the picture is not fitted: its bars stay, as asked.
      {"stretched", {"-s", "320x240", "-aspect", "1.3333"}, 320, 240, true},
  };
  QTemporaryDir out;
  int n = 0;
  for (const TCase& c : cases) {
    std::vector<std::string> options = common;
    options.insert(options.end(), c.options.begin(), c.options.end());
    const std::string path = out.path().toStdString() + "/" + std::to_string(n++) + ".mkv";
    const TRunResult run = Convert(film, options, path);
    ASSERT_EQ(run.status, 0) << c.what << "\n" << run.out;
    const TLooked looked = Look(path);
    EXPECT_EQ(looked.width, c.width) << c.what;
    EXPECT_EQ(looked.height, c.height) << c.what;
    if (!c.bars) {
      EXPECT_LT(looked.bars, 0.02) << c.what;
    }
    if (std::string(c.what) != "stretched") {
      EXPECT_NEAR(looked.circle, 1.0, 0.03) << c.what;
    }
  }
}

// Where no field is looked for, bars are found without ffmpeg: in the
// picture as it is shown (a phone's turned one too), in deep colour as in
// 8 bits, from a long clip's key pictures alone, and after one picture
// where the picture fills the frame. Bars of 100, 60, 40 and 0 around a
// 680x1120 picture, so that a side taken for another shows.
TEST(CropTest, BarsAreFoundWhereThePictureIsShownFromFewPictures) {
  struct TCase {
    const char* what;
    const char* picture;  // lavfi filters after the source
    std::vector<std::string> codec;
    const char* rotate;  // display rotation written by a copy, "" none
    const char* seconds;
    int most_pictures;  // decoded by the look at most
  };
  const std::string bars = ",pad=720:1280:40:100:black";
  const std::vector<std::string> h264 = {"-c:v",      "libx264",  "-preset",
                                         "ultrafast", "-pix_fmt", "yuv420p"};
  const char* kCropped = "Black bars cropped: 100:60:40:0, picture 680x1120";
  const TCase cases[] = {
      {"upright", "", h264, "", "2", 61},
      {"stored turned, shown at 90", ",transpose=clock", h264, "90", "2", 61},
      {"stored upside down", ",hflip,vflip", h264, "180", "2", 61},
      {"stored turned, shown at 270", ",transpose=cclock", h264, "270", "2", 61},
      {"10-bit H.265",
       "",
       {"-c:v", "libx265", "-preset", "ultrafast", "-pix_fmt", "yuv420p10le", "-x265-params",
        "log-level=none"},
       "",
       "2",
       61},
      {"a key picture each second",
       "",
       {"-c:v", "libx264", "-preset", "ultrafast", "-g", "30", "-pix_fmt", "yuv420p"},
       "",
       "12",
       15},
  };
  QTemporaryDir dir;
  const std::string base = dir.path().toStdString();
  int n = 0;
  auto convert = [&](const std::string& source) {
    return Convert(source, {"-vcodec", "libx264", "-preset", "ultrafast", "-an"},
                   base + "/out" + std::to_string(n++) + ".mkv");
  };
  for (const TCase& c : cases) {
    const std::string stored = base + "/stored.mkv", source = base + "/source.mp4";
    std::vector<std::string> make = {
        "ffmpeg",
        "-hide_banner",
        "-nostdin",
        "-y",
        "-f",
        "lavfi",
        "-i",
        std::string("testsrc2=size=680x1120:rate=30:duration=") + c.seconds + bars + c.picture};
    make.insert(make.end(), c.codec.begin(), c.codec.end());
    make.push_back(*c.rotate ? stored : source);
    ASSERT_EQ(e2e::Run(make).status, 0) << c.what;
    if (*c.rotate) {
      ASSERT_EQ(e2e::Run({"ffmpeg", "-hide_banner", "-nostdin", "-y", "-i", stored, "-c", "copy",
                          "-metadata:s:v:0", std::string("rotate=") + c.rotate, source})
                    .status,
                0)
          << c.what;
    }
    const TRunResult run = convert(source);
    ASSERT_EQ(run.status, 0) << c.what << "\n" << run.out;
    EXPECT_NE(run.out.find(kCropped), std::string::npos) << c.what << "\n" << run.out;
    const size_t looked = run.out.find("Looked for black bars in ");
    ASSERT_NE(looked, std::string::npos) << c.what << "\n" << run.out;
    EXPECT_LE(std::atoi(run.out.c_str() + looked + 25), c.most_pictures) << c.what;
  }
  // A picture that fills its frame ends the look at once.
  const std::string full = base + "/full.mp4";
  ASSERT_EQ(e2e::Run({"ffmpeg", "-hide_banner", "-nostdin", "-y", "-f", "lavfi", "-i",
                      "testsrc2=size=1920x1080:rate=60:duration=2", "-c:v", "libx264", "-preset",
                      "ultrafast", full})
                .status,
            0);
  const TRunResult run = convert(full);
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("Looked for black bars in 1 picture\r"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("Black bars cropped"), std::string::npos) << run.out;
}

TEST(CropTest, ABadCropIsRefusedAtOnce) {
  QTemporaryDir out;
  for (const char* bad : {"40:40:0", "41:40:0:0", "a:b:c:d", "", "-2:0:0:0"}) {
    const TRunResult run = Convert(fixtures::Letterbox("film.mp4"), {"-crop", bad},
                                   out.path().toStdString() + "/bad.mkv");
    EXPECT_NE(run.status, 0) << bad;
    EXPECT_NE(run.out.find("-crop"), std::string::npos) << bad << "\n" << run.out;
  }
}

// A 16:9 PAL title (720x576 in 64:45 pixels) holding a 2.35:1 film, with a
// subtitle placed in the bottom bar, through the DVD edition's batch front.
class CropDvdTest : public testing::Test {
 protected:
  TRunResult Run(std::vector<std::string> args) {
    return e2e::Run(e2e::BatchCommand("framepress-dvd", config_.path().toStdString(), args), {},
                    600);
  }

  const std::string disc_ = fixtures::Letterbox("film_dvd");
  QTemporaryDir config_, out_;
};

TEST_F(CropDvdTest, ALetterboxedTitleIsCroppedAndItsSubtitleStaysWhole) {
  struct TDiscCase {
    const char* what;
    std::vector<std::string> options;
    const char* file;
    int width, height;
    bool bars, subtitle;
  };
  // 1024x576 shown, the picture 436 of 576 rows: cropped, 720x436 stored,
  // shown at 720*64/45 by 436, 2.35:1. The box is 240x36 stored, shown
  // 341x36.
  const TDiscCase cases[] = {
      {"the original size, H.264 in MKV",
       {"--profile", "139", "--size", "original"},
       "Title_01.mkv",
       720,
       436,
       false,
       false},
      {"the original size, subtitle burnt in",
       {"--profile", "2", "--size", "original", "--subtitle", "1"},
       "Title_01.avi",
       720,
       436,
       false,
       true},
      {"a device's size, subtitle burnt in",
       {"--profile", "2", "--subtitle", "1"},
       "Title_01.avi",
       640,
       480,
       true,
       true},
      {"off",
       {"--profile", "2", "--size", "original", "--crop", "none"},
       "Title_01.avi",
       720,
       576,
       true,
       false},
  };
  int n = 0;
  for (const TDiscCase& c : cases) {
    const std::string folder = out_.path().toStdString() + "/" + std::to_string(n++);
    std::vector<std::string> args = {"--convert", "--output", folder};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(disc_);
    const TRunResult run = Run(args);
    ASSERT_EQ(run.status, 0) << c.what << "\n" << run.out;
    const TLooked looked = Look(folder + "/" + c.file);
    EXPECT_EQ(looked.width, c.width) << c.what;
    EXPECT_EQ(looked.height, c.height) << c.what;
    if (!c.bars) {
      EXPECT_LT(looked.bars, 0.02) << c.what;
    }
    EXPECT_NEAR(looked.circle, 1.0, 0.03) << c.what;
    // Whole: the box keeps its shape, none of it cut with the bars.
    const fixtures::TLetterboxBox& b = fixtures::kLetterboxSubtitle;
    if (c.subtitle) {
      EXPECT_NEAR(looked.subtitle / (b.width * 64.0 / 45 / b.height), 1.0, 0.1) << c.what;
    }
  }
}

}  // namespace
}  // namespace fp::e2e
