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
#include <numeric>
#include <sstream>
#include <thread>

#include "encoder_support.h"
#include "fixtures/fixtures.h"
#include "fixtures/rates.h"

namespace fp::e2e {
namespace {

namespace fs = std::filesystem;

// 3 s segments; without the variable a clip of seconds is one piece.
const TEnv kEnv = {{"FRAMEPRESS_SEGMENT_SECONDS", "3"}};

std::vector<std::string> Command(const std::string& input, const std::vector<std::string>& options,
                                 const std::string& output) {
  std::vector<std::string> argv = {fixtures::EncoderPath(), "-y", "-i", input};
  argv.insert(argv.end(), options.begin(), options.end());
  argv.push_back(output);
  return argv;
}

std::vector<std::string> SegmentFolders(const TScratchDir& dir) {
  std::vector<std::string> folders;
  for (const std::string& name : dir.Names())
    if (name.starts_with(".") && name.ends_with(".seg")) folders.push_back(dir / name);
  return folders;
}

// Starts the job and kills its whole group, as a power cut would end it,
// once `segments` segments are whole. Returns how many the run left.
int KilledAfter(const TScratchDir& dir, const std::vector<std::string>& argv, int segments,
                const TEnv& env = kEnv) {
  TProcess encoder(argv, env);
  char name[16];
  std::snprintf(name, sizeof name, "/%05d.mkv", segments - 1);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(180);
  bool begun = false;
  while (!begun && std::chrono::steady_clock::now() < until) {
    for (const std::string& folder : SegmentFolders(dir))
      begun = begun || fs::exists(folder + name);
    if (!begun) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(-encoder.pid(), SIGKILL);
  encoder.Wait(10);
  EXPECT_TRUE(begun) << encoder.Output();
  int left = 0;
  for (const std::string& folder : SegmentFolders(dir))
    for (const auto& entry : fs::directory_iterator(folder))
      left += entry.path().filename().string().size() == 9 && entry.path().extension() == ".mkv";
  return left;
}

// "Resuming after N whole segments of M" as {N, M}; {-1, -1} for a run
// that started afresh.
std::pair<int, int> SegmentsKept(const std::string& out) {
  const size_t at = out.find("Resuming after ");
  if (at == std::string::npos) return {-1, -1};
  int kept = -1, count = -1;
  std::sscanf(out.c_str() + at, "Resuming after %d whole segments of %d", &kept, &count);
  return {kept, count};
}

// The counted clip of 12 s at 30 fps with a tone that steps up 100 Hz each
// second of the source (300 Hz in the first): where the sound of an output
// comes from shows in its pitch.
std::string SteppedToneClip(const TScratchDir& dir) {
  const std::string path = dir / "stepped.mp4";
  const TRunResult r =
      Run({"ffmpeg", "-v", "error", "-y", "-i", fixtures::RateClip("counted_30_12s.mp4"), "-f",
           "lavfi", "-i", "aevalsrc=0.5*sin(2*PI*(300+100*floor(t))*t):s=48000:d=12", "-map",
           "0:v", "-map", "1:a", "-c:v", "copy", "-c:a", "aac", "-b:a", "160k", "file:" + path});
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
  std::vector<std::string> options = {"-vcodec", "libx264", "-preset", "slower", "-b", "600k",
                                      "-acodec", "aac",     "-ab",     "128k"};
  options.insert(options.end(), c.range.begin(), c.range.end());
  const std::string one = dir / (std::string("one") + c.ext);
  const std::string resumed = dir / (std::string("resumed") + c.ext);

  const TRunResult once = e2e::Run(Command(clip, options, one), {}, 300);
  ASSERT_EQ(once.status, 0) << once.out;
  EXPECT_GE(KilledAfter(dir, Command(clip, options, resumed), 1), 1);
  const TRunResult again = e2e::Run(Command(clip, options, resumed), kEnv, 300);
  ASSERT_EQ(again.status, 0) << again.out;
  const auto [kept, count] = SegmentsKept(again.out);
  EXPECT_GE(kept, 1) << again.out;
  EXPECT_LT(kept, count) << "the second run made the rest";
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

INSTANTIATE_TEST_SUITE_P(
    Ranges, RangeInSegments,
    ::testing::Values(
        // 9.5 s from 2 s: three segments, the last longer.
        TRangeCase{"start_and_end_30fps", SteppedToneClip, ".mp4", {"-ss", "2", "-to", "11.5"},
                   60, 285, 1.0 / 30, true},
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
    return std::vector<std::string>{"-vcodec", "libx264", "-preset", "slow", "-b",
                                    "600k",    "-acodec", "aac",     "-ab",  "128k",
                                    "-pass",   pass,      "-passlogfile", log};
  };
  // One run's two passes, as a person gives them.
  const TRunResult first = e2e::Run(Command(clip, options("1"), dir / "first.mp4"), {}, 300);
  ASSERT_EQ(first.status, 0) << first.out;
  const std::string one = dir / "one.mp4", resumed = dir / "resumed.mp4";
  const TRunResult once = e2e::Run(Command(clip, options("2"), one), {}, 300);
  ASSERT_EQ(once.status, 0) << once.out;

  EXPECT_GE(KilledAfter(dir, Command(clip, options("2"), resumed), 1, env), 1);
  const TRunResult again = e2e::Run(Command(clip, options("2"), resumed), env, 300);
  ASSERT_EQ(again.status, 0) << again.out;
  const auto [kept, count] = SegmentsKept(again.out);
  EXPECT_GE(kept, 1) << again.out;
  EXPECT_LT(kept, count) << "the second run made the rest";
  EXPECT_TRUE(SegmentFolders(dir).empty());

  const std::vector<int> numbers = fixtures::FrameNumbers(resumed);
  std::vector<int> expected(360);
  std::iota(expected.begin(), expected.end(), 0);
  EXPECT_EQ(numbers, expected);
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
       "[0:v]settb=1/1000,setpts=N[a];[1:v]settb=1/1000,setpts=N[b];[a][b]ssim=stats_file=" +
           stats,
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
  const TRunResult made =
      e2e::Run({"ffmpeg", "-v", "error", "-y", "-i",
                fixtures::RateClip("film_480_dvd") + "/VIDEO_TS/VTS_01_1.VOB", "-map", "0:v",
                "-map", "0:a", "-c", "copy", "file:" + film});
  ASSERT_EQ(made.status, 0) << made.out;
  const std::vector<std::string> options = {"-vcodec", "libx264", "-preset", "slow", "-b",
                                            "1500k",   "-acodec", "aac"};
  const std::string one = dir / "one.mkv", resumed = dir / "resumed.mkv";
  const TRunResult once = e2e::Run(Command(film, options, one), {}, 300);
  ASSERT_EQ(once.status, 0) << once.out;
  EXPECT_NE(once.out.find("Telecined film"), std::string::npos) << once.out;

  EXPECT_GE(KilledAfter(dir, Command(film, options, resumed), 1), 1);
  const TRunResult again = e2e::Run(Command(film, options, resumed), kEnv, 300);
  ASSERT_EQ(again.status, 0) << again.out;
  const auto [kept, count] = SegmentsKept(again.out);
  EXPECT_GE(kept, 1) << again.out;
  EXPECT_LT(kept, count) << "the second run made the rest";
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
    std::vector<std::string> options = {"-vcodec", "libx264", "-preset", "ultrafast", "-acodec",
                                        "aac"};
    options.insert(options.end(), c.range.begin(), c.range.end());
    const TRunResult r = Convert(clip, options, out);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NEAR(Duration(out), c.seconds, 0.05) << r.out;
    fs::remove(out);
  }
}

}  // namespace
}  // namespace fp::e2e
