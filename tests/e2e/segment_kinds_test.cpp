// Jobs of other kinds in segments: a part of the source, two passes,
// restored film. A run killed outright keeps its whole segments, the same
// job run again makes only the rest, and the output is what one run makes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <sstream>
#include <thread>

#include "encoder_support.h"
#include "fixtures/fixtures.h"
#include "fixtures/processes.h"
#include "fixtures/rates.h"
#include "segment_support.h"

namespace fp::e2e {
namespace {

namespace fs = std::filesystem;

// 3 s segments; without the variable a clip of seconds is one piece.
const TEnv kEnv = {{"FRAMEPRESS_SEGMENT_SECONDS", "3"}};

// The counted clip of 12 s at 30 fps with a tone that steps up 100 Hz each
// second of the source (300 Hz in the first): where the sound of an output
// comes from shows in its pitch.
std::string SteppedToneClip(const TScratchDir& dir) {
  const std::string path = dir / "stepped.mp4";
  const TRunResult r =
      Run({"ffmpeg",      "-v",
           "error",       "-y",
           "-i",          fixtures::RateClip("counted_30_12s.mp4"),
           "-f",          "lavfi",
           "-i",          "aevalsrc=0.5*sin(2*PI*(300+100*floor(t))*t):s=48000:d=12",
           "-map",        "0:v",
           "-map",        "1:a",
           "-c:v",        "copy",
           "-c:a",        "aac",
           "-b:a",        "160k",
           "file:" + path});
  EXPECT_EQ(r.status, 0) << r.out;
  return path;
}

std::string MkvClip(const TScratchDir&) {
  return fixtures::RateClip("counted_60_12s.mkv");
}

struct TRangeCase {
  const char* name;
  std::string (*clip)(const TScratchDir&);
  const char* ext;
  std::vector<std::string> range;
  int first_picture;  // the number the output's first picture carries, within one
  int pictures;
  double frame;
  bool stepped_tone;
};

void PrintTo(const TRangeCase& c, std::ostream* os) {
  *os << c.name;
}

class RangeInSegments : public ::testing::TestWithParam<TRangeCase> {};

// A part of the source cut in segments: each from the job's start plus
// its own, the sound from the same start, the chapters moved as one run
// moves them.
TEST_P(RangeInSegments, KilledRunGoesOnAndMatchesOneRun) {
  const TRangeCase& c = GetParam();
  TScratchDir dir;
  const std::string clip = c.clip(dir);
  std::vector<std::string> options = {"-vcodec", "libx264", "-preset", "slower", "-b",
                                      "600k",    "-acodec", "aac",     "-ab",    "128k"};
  options.insert(options.end(), c.range.begin(), c.range.end());
  const std::string one = dir / (std::string("one") + c.ext);
  const std::string resumed = dir / (std::string("resumed") + c.ext);

  const TRunResult once = e2e::Run(EncoderCommand(clip, options, one), {}, 300);
  ASSERT_EQ(once.status, 0) << once.out;
  const TRunResult again = ResumedAfterAKill(dir, EncoderCommand(clip, options, resumed), kEnv);
  ASSERT_EQ(again.status, 0) << again.out;
  EXPECT_TRUE(SegmentFolders(dir).empty());

  // Every picture of the part once, in order, as one run gives them (a
  // source's times in milliseconds may put the first a picture early).
  const std::vector<int> numbers = fixtures::FrameNumbers(resumed);
  ASSERT_EQ(numbers.size(), static_cast<size_t>(c.pictures));
  EXPECT_NEAR(numbers[0], c.first_picture, 1);
  std::vector<int> expected(numbers.size());
  std::iota(expected.begin(), expected.end(), numbers[0]);
  EXPECT_EQ(numbers, expected);
  EXPECT_EQ(numbers, fixtures::FrameNumbers(one)) << "one run's pictures";
  EXPECT_NEAR(Duration(resumed), Duration(one), c.frame);
  EXPECT_EQ(ChapterStarts(resumed), ChapterStarts(one));
  // The sound starts where the picture does, and keeps with it.
  if (c.stepped_tone) {
    const double offset = c.first_picture * c.frame;
    for (const double at : {0.2, 3.2, 6.2}) {
      const double hz = 300 + 100 * std::floor(offset + at);
      EXPECT_NEAR(ToneHz(resumed, at, 0.6), hz, 15) << "at " << at << " s";
      EXPECT_NEAR(ToneHz(one, at, 0.6), hz, 15) << "at " << at << " s of one run";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Ranges, RangeInSegments,
                         ::testing::Values(
                             // 9.5 s from 2 s: three segments, the last longer.
                             TRangeCase{"start_and_end_30fps",
                                        SteppedToneClip,
                                        ".mp4",
                                        {"-ss", "2", "-to", "11.5"},
                                        60,
                                        285,
                                        1.0 / 30,
                                        true},
                             // 9 s from 2.5 s: the chapters at 4 and 8 s come at 1.5 and 5.5.
                             TRangeCase{"start_and_length_60fps_chapters",
                                        MkvClip,
                                        ".mkv",
                                        {"-ss", "00:00:02.5", "-t", "9"},
                                        150,
                                        540,
                                        1.0 / 60,
                                        false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The mean SSIM of the picture against the source's, picture by picture.
double Ssim(const std::string& path, const std::string& source) {
  const TRunResult r =
      e2e::Run({"ffmpeg", "-nostats", "-i", "file:" + path, "-i", "file:" + source, "-lavfi",
                "[0:v]settb=1/1000,setpts=N[a];[1:v]settb=1/1000,setpts=N[b];[a][b]ssim", "-f",
                "null", "-"});
  const size_t at = r.out.find(" All:");
  return at == std::string::npos ? -1 : std::atof(r.out.c_str() + at + 5);
}

long VideoBitrate(const std::string& path) {
  return std::atol(Ffprobe(path, "v:0", "stream=bit_rate")["bit_rate"].c_str());
}

// A second pass is encoded in segments, each with two passes of its own:
// the whole keeps the job's bitrate and one run's quality, and a killed
// run goes on from its whole segments.
TEST(TwoPassInSegments, KilledRunGoesOnAndKeepsTheBitrateAndQualityOfOneRun) {
  // 4 s segments: x264's two passes over 3 s fall 3% short of the rate.
  const TEnv env = {{"FRAMEPRESS_SEGMENT_SECONDS", "4"}};
  const std::string clip = fixtures::RateClip("counted_30_12s.mp4");
  TScratchDir dir;
  const std::string log = dir / "passes";
  const auto options = [&](const char* pass) {
    return std::vector<std::string>{"-vcodec", "libx264", "-preset",      "slow", "-b",
                                    "600k",    "-acodec", "aac",          "-ab",  "128k",
                                    "-pass",   pass,      "-passlogfile", log};
  };
  // One run's two passes, as a person gives them.
  const TRunResult first = e2e::Run(EncoderCommand(clip, options("1"), dir / "first.mp4"), {}, 300);
  ASSERT_EQ(first.status, 0) << first.out;
  const std::string one = dir / "one.mp4", resumed = dir / "resumed.mp4";
  const TRunResult once = e2e::Run(EncoderCommand(clip, options("2"), one), {}, 300);
  ASSERT_EQ(once.status, 0) << once.out;

  const TRunResult again = ResumedAfterAKill(dir, EncoderCommand(clip, options("2"), resumed), env);
  ASSERT_EQ(again.status, 0) << again.out;
  EXPECT_TRUE(SegmentFolders(dir).empty());

  const std::vector<int> numbers = fixtures::FrameNumbers(resumed);
  std::vector<int> expected(360);
  std::iota(expected.begin(), expected.end(), 0);
  EXPECT_EQ(numbers, expected);
  EXPECT_EQ(fixtures::FrameNumbers(one), expected) << "one run";
  EXPECT_NEAR(Duration(resumed), Duration(one), 1.0 / 30);
  EXPECT_NEAR(VideoBitrate(resumed), 600000, 18000);
  EXPECT_NEAR(VideoBitrate(one), 600000, 18000) << "one run's";
  const double ssim = Ssim(resumed, clip), ssim_one = Ssim(one, clip);
  EXPECT_GT(ssim, 0.9);
  EXPECT_NEAR(ssim, ssim_one, 0.003);
}

// The least SSIM of a picture of path against the same picture of other.
double LeastSsim(const TScratchDir& dir, const std::string& path, const std::string& other) {
  const std::string stats = dir / "ssim.txt";
  const TRunResult r = e2e::Run(
      {"ffmpeg", "-v", "error", "-i", "file:" + path, "-i", "file:" + other, "-lavfi",
       "[0:v]settb=1/1000,setpts=N[a];[1:v]settb=1/1000,setpts=N[b];[a][b]ssim=stats_file=" + stats,
       "-f", "null", "-"});
  EXPECT_EQ(r.status, 0) << r.out;
  double least = 2;
  std::istringstream lines(fixtures::ReadFileText(stats));
  for (std::string line; std::getline(lines, line);)
    if (const size_t at = line.find(" All:"); at != std::string::npos)
      least = std::min(least, std::atof(line.c_str() + at + 5));
  fs::remove(stats);
  return least;
}

// Telecined film whose film frames are restored is cut where decimation's
// cycle starts, in whole cycles: every segment keeps the film frames one
// run keeps, each once, none combed, also after a kill.
TEST(FilmInSegments, KilledRunGoesOnAndKeepsEveryFilmFrameOnce) {
  TScratchDir dir;
  // 480 counted film frames telecined 3:2 to 29.97, coded interlaced, in a file.
  const std::string film = dir / "film.mkv";
  const TRunResult made = e2e::Run({"ffmpeg", "-v", "error", "-y", "-i",
                                    fixtures::RateClip("film_480_dvd") + "/VIDEO_TS/VTS_01_1.VOB",
                                    "-map", "0:v", "-map", "0:a", "-c", "copy", "file:" + film});
  ASSERT_EQ(made.status, 0) << made.out;
  const std::vector<std::string> options = {"-vcodec", "libx264", "-preset", "slow",
                                            "-b",      "1500k",   "-acodec", "aac"};
  const std::string one = dir / "one.mkv", resumed = dir / "resumed.mkv";
  const TRunResult once = e2e::Run(EncoderCommand(film, options, one), {}, 300);
  ASSERT_EQ(once.status, 0) << once.out;
  EXPECT_NE(once.out.find("Telecined film"), std::string::npos) << once.out;

  const TRunResult again = ResumedAfterAKill(dir, EncoderCommand(film, options, resumed), kEnv);
  ASSERT_EQ(again.status, 0) << again.out;
  EXPECT_TRUE(SegmentFolders(dir).empty());

  std::vector<int> frames(480);
  std::iota(frames.begin(), frames.end(), 0);
  EXPECT_EQ(fixtures::FrameNumbers(one), frames) << "one run";
  EXPECT_EQ(fixtures::FrameNumbers(resumed), frames);
  EXPECT_EQ(Ffprobe(resumed, "v:0", "stream=r_frame_rate")["r_frame_rate"], "24000/1001");
  EXPECT_NEAR(Duration(resumed), Duration(one), 1001.0 / 24000);
  // The same pictures: a field matched otherwise at a cut shows combed.
  EXPECT_GT(LeastSsim(dir, resumed, one), 0.95);
}

// The counted clip at 29.97 in Matroska (MPEG-2, as from a DVD) with a
// DVD subtitle: a white box at 120,200 of 240x60, shown from 2 s to 4 s and
// from 7.5 s to 10 s, both across a cut of 3 s segments. Letterboxed: the
// picture shrunk to 480x208 between black bars of 40 rows.
std::string PictureSubtitledClip(const TScratchDir& dir, bool letterboxed) {
  const std::string log = dir / "fixture.log", png = dir / "box.png", xml = dir / "spu.xml";
  const std::string plain = dir / "plain.mpg", subbed = dir / "subbed.mpg";
  fixtures::RunTool({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                     "color=c=black@0.0:s=720x480,format=rgba", "-f", "lavfi", "-i",
                     "color=c=white:s=240x60,format=rgba", "-filter_complex",
                     "[0][1]overlay=120:200", "-frames:v", "1", png},
                    log);
  fixtures::RunTool({"ffmpeg",
                     "-v",
                     "error",
                     "-y",
                     "-i",
                     fixtures::RateClip("counted_30_12s.mp4"),
                     "-vf",
                     std::string("setpts=N/(30000/1001)/TB") +
                         (letterboxed ? ",scale=480:208,pad=480:288:0:40" : ""),
                     "-r",
                     "30000/1001",
                     "-c:v",
                     "mpeg2video",
                     "-q:v",
                     "3",
                     "-c:a",
                     "mp2",
                     "-ar",
                     "48000",
                     "-f",
                     "dvd",
                     plain},
                    log);
  std::ofstream(xml) << "<subpictures format=\"NTSC\"><stream>\n"
                     << "<spu start=\"00:00:02.00\" end=\"00:00:04.00\" image=\"" << png << "\"/>\n"
                     << "<spu start=\"00:00:07.50\" end=\"00:00:10.00\" image=\"" << png << "\"/>\n"
                     << "</stream></subpictures>\n";
  fixtures::RunTool({"spumux", "-m", "dvd", "-s", "0", xml}, log, {{"VIDEO_FORMAT", "NTSC"}}, plain,
                    subbed);
  const std::string clip = dir / "subtitled.mkv";
  fixtures::RunTool({"ffmpeg", "-v", "error", "-y", "-i", subbed, "-map", "0:v", "-map", "0:a",
                     "-map", "0:s", "-c", "copy", clip},
                    log);
  return clip;
}

// Whether each picture shows the box: the box's place (an ffmpeg crop),
// told apart from the same picture without it.
std::vector<bool> BoxShown(const std::string& path, const std::string& without,
                           const std::string& place) {
  const auto means = [&place](const std::string& file) {
    return e2e::Run({"ffmpeg", "-v", "error", "-i", "file:" + file, "-fps_mode", "passthrough",
                     "-vf", "crop=" + place + ",scale=1:1:flags=area,format=gray", "-f", "rawvideo",
                     "pipe:1"})
        .out;
  };
  const std::string a = means(path), b = means(without);
  EXPECT_EQ(a.size(), b.size());
  std::vector<bool> shown;
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    shown.push_back(std::abs(int(static_cast<unsigned char>(a[i])) -
                             int(static_cast<unsigned char>(b[i]))) > 30);
  return shown;
}

struct TOverlayCase {
  const char* name;
  bool letterboxed;
  const char* box;  // the box's place in the output, as an ffmpeg crop
};

void PrintTo(const TOverlayCase& c, std::ostream* os) {
  *os << c.name;
}

class OverlayInSegments : public ::testing::TestWithParam<TOverlayCase> {};

// A picture subtitle burnt in shows in every picture one run shows it in,
// also one shown across a cut, from the segment's first picture on; over
// a cropped picture too, where it is fitted to the picture kept.
TEST_P(OverlayInSegments, APictureSubtitleShownAcrossACutShowsFromTheSegmentsStart) {
  const TOverlayCase& c = GetParam();
  TScratchDir dir;
  const std::string clip = PictureSubtitledClip(dir, c.letterboxed);
  std::vector<std::string> options = {"-vcodec", "libx264", "-preset", "slower",
                                      "-b",      "600k",    "-acodec", "aac"};
  const std::string plain = dir / "plain.mp4";
  ASSERT_EQ(e2e::Run(EncoderCommand(clip, options, plain), {}, 300).status, 0);
  // An MP4 holds no DVD subtitle: it is burnt in.
  options.insert(options.end(), {"-subtitle", "1"});
  const std::string one = dir / "one.mp4", resumed = dir / "resumed.mp4";
  const TRunResult once = e2e::Run(EncoderCommand(clip, options, one), {}, 300);
  ASSERT_EQ(once.status, 0) << once.out;
  const TRunResult again = ResumedAfterAKill(dir, EncoderCommand(clip, options, resumed), kEnv);
  ASSERT_EQ(again.status, 0) << again.out;

  std::vector<int> pictures(360);
  std::iota(pictures.begin(), pictures.end(), 0);
  EXPECT_EQ(fixtures::FrameNumbers(resumed), pictures);
  EXPECT_NEAR(Duration(resumed), Duration(one), 1001.0 / 30000);
  const std::vector<bool> shown_once = BoxShown(one, plain, c.box);
  // 2 s to 4 s and 7.5 s to 10 s at 29.97.
  ASSERT_EQ(shown_once.size(), 360u);
  EXPECT_EQ(std::count(shown_once.begin(), shown_once.end(), true), (120 - 60) + (300 - 225))
      << "one run";
  const std::vector<bool> shown = BoxShown(resumed, plain, c.box);
  for (const int picture : {59, 60, 89, 90, 91, 119, 120, 224, 225, 269, 270, 271, 299, 300}) {
    ASSERT_LT(picture, static_cast<int>(shown.size()));
    EXPECT_EQ(shown[picture], shown_once[picture]) << "picture " << picture;
  }
  EXPECT_EQ(shown, shown_once);
}

INSTANTIATE_TEST_SUITE_P(Pictures, OverlayInSegments,
                         ::testing::Values(TOverlayCase{"whole", false, "200:40:140:210"},
                                           TOverlayCase{"letterboxed", true, "140:30:170:150"}),
                         [](const auto& info) { return std::string(info.param.name); });

// At a rate whose pictures do not fall on a segment's cut (29.97, 23.976)
// into a container that lays them on the rate's steps (MP4), segments are
// whole pictures: none is shown twice at a cut, and the picture keeps with
// the sound. Segments of a time just over whole pictures (as a minute is
// at 29.97) show it at once.
TEST(SteadyRateSegments, EveryPictureOnceAtRatesBetweenTheCuts) {
  struct TCase {
    const char* rate;
    const char* segment;
    double frame;
  };
  for (const TCase& c :
       {TCase{"30000/1001", "3.04", 1001.0 / 30000}, TCase{"24000/1001", "3.01", 1001.0 / 24000}}) {
    SCOPED_TRACE(c.rate);
    TScratchDir dir;
    const std::string clip = dir / "counted.mp4";
    fixtures::RunTool(
        {"ffmpeg", "-v", "error", "-y", "-i", fixtures::RateClip("counted_30_12s.mp4"), "-vf",
         std::string("setpts=N/(") + c.rate + ")/TB", "-r", c.rate, "-c:v", "libx264", "-preset",
         "ultrafast", "-c:a", "copy", clip},
        dir / "fixture.log");
    const std::string out = dir / "out.mp4";
    const TRunResult r = e2e::Run(
        EncoderCommand(clip, {"-vcodec", "libx264", "-preset", "ultrafast", "-acodec", "aac"}, out),
        {{"FRAMEPRESS_SEGMENT_SECONDS", c.segment}}, 300);
    ASSERT_EQ(r.status, 0) << r.out;
    std::vector<int> pictures(360);
    std::iota(pictures.begin(), pictures.end(), 0);
    EXPECT_EQ(fixtures::FrameNumbers(out), pictures);
    EXPECT_NEAR(std::atof(Ffprobe(out, "v:0", "stream=duration")["duration"].c_str()),
                360 * c.frame, c.frame / 2);
  }
}

// An end given by -to is where the output was meant to stop, not a source
// that ended early; -t, where both are given, wins as in ffmpeg.
TEST(OutputRange, AnOutputThatStopsAtItsEndIsWhole) {
  struct TCase {
    std::vector<std::string> range;
    double seconds;
  };
  const std::string clip = fixtures::RateClip("counted_30_12s.mp4");
  TScratchDir dir;
  for (const TCase& c : {TCase{{"-to", "5"}, 5}, TCase{{"-ss", "2", "-to", "00:00:06"}, 4},
                         TCase{{"-ss", "2", "-t", "3", "-to", "11"}, 3}}) {
    const std::string out = dir / "out.mp4";
    std::vector<std::string> options = {"-vcodec",   "libx264", "-preset",
                                        "ultrafast", "-acodec", "aac"};
    options.insert(options.end(), c.range.begin(), c.range.end());
    const TRunResult r = Convert(clip, options, out);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NEAR(Duration(out), c.seconds, 0.05) << r.out;
    fs::remove(out);
  }
}

// A size limit (-fs) that ends the output is the job's own choice, not a
// source that ended early; the job is one run, which stops where the bytes
// run out (segments would make the whole picture first).
TEST(OutputRange, AnOutputThatStopsAtItsSizeLimitIsKept) {
  TScratchDir dir;
  const std::string out = dir / "out.mp4";
  const TRunResult r = e2e::Run(EncoderCommand(fixtures::RateClip("counted_30_12s.mp4"),
                                               {"-vcodec", "libx264", "-preset", "ultrafast", "-b",
                                                "600k", "-acodec", "aac", "-fs", "300k"},
                                               out),
                                kEnv, 300);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_GE(fs::file_size(out), 300000u);
  EXPECT_GT(Duration(out), 1);
  EXPECT_LT(Duration(out), 6);
  std::vector<double> times;
  for (const std::string& piece : CrPieces(r.out))
    if (const size_t at = piece.find("time="); at != std::string::npos)
      times.push_back(std::atof(piece.c_str() + at + 5));
  ASSERT_FALSE(times.empty()) << r.out;
  EXPECT_LT(times.back(), 6) << "encoded no further than it keeps: " << r.out;
}

}  // namespace
}  // namespace fp::e2e
