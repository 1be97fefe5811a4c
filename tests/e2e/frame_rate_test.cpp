// Every picture of the source, at its own rate, in sync: a file row's job as
// the program prepares it, run through the encoder, and the output's
// pictures counted by the numbers the fixtures draw into them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "convert/command_line.h"
#include "convert/intputrec.h"
#include "e2e/encoder_support.h"
#include "e2e/profile_job.h"
#include "fixtures/rates.h"
#include "profiles/profile_table.h"

namespace fp {
namespace {

constexpr int kMkvH264 = 125;  // "MKV - H264 Movie(*.mkv)"
constexpr int kMkvH265 = 134;  // "MKV - H.265 (HEVC) Video, AAC(*.mkv)"
constexpr int kHdMp4 = 93;     // "HD MPEG-4 AVC Video(*.mp4)"
constexpr int kMp4H265 = 133;  // "MP4 - H.265 (HEVC) Video, AAC(*.mp4)"
constexpr int kAviH264 = 102;  // "AVI - H264 Movie(*.avi)": pictures on a fixed rate's steps

// The smallest size each offers: the pictures are what is counted.
std::string SmallSize(int profile) {
  switch (profile) {
    case kMkvH264:
      return "176x144";
    case kMkvH265:
    case kMp4H265:
      return "426x240";
    case kHdMp4:
      return "854x480(480p)";
    case kAviH264:
      return "176x144";
    default:
      return "";
  }
}

double Fraction(const std::string& text) {
  long long num = 0, den = 1;
  if (std::sscanf(text.c_str(), "%lld/%lld", &num, &den) < 1 || den == 0) return -1;
  return static_cast<double>(num) / den;
}

struct TConverted {
  intputrec job;
  e2e::TRunResult run;
};

TConverted ConvertRow(int profile, const Toriginalinfo& source, const e2e::TScratchDir& dir,
                      const std::string& name, int video_quality = -1) {
  const std::string extension = ProfileExtension(ProfileDisplayName(profile));
  TConverted c;
  c.job =
      e2e::FileJob(profile, {SmallSize(profile), video_quality}, source, dir / (name + extension));
  c.run = e2e::Run(JobArguments(c.job), {}, 300);
  return c;
}

// The times of a file's pictures, in seconds, in showing order.
std::vector<double> PictureTimes(const std::string& path) {
  const e2e::TRunResult r =
      e2e::Run({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                "packet=pts_time", "-of", "csv=p=0", "file:" + path});
  std::vector<double> times;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty() && line != "N/A") times.push_back(std::atof(line.c_str()));
  std::sort(times.begin(), times.end());
  return times;
}

std::vector<int> Counting(int pictures) {
  std::vector<int> numbers(static_cast<size_t>(pictures));
  std::iota(numbers.begin(), numbers.end(), 0);
  return numbers;
}

struct TSteadyCase {
  const char* clip;
  const char* rate;  // as the probe tells it and the job writes it
  int pictures;
  int profile;
};

void PrintTo(const TSteadyCase& c, std::ostream* os) {
  *os << c.clip << " through profile " << c.profile;
}

class SteadyRateTest : public ::testing::TestWithParam<TSteadyCase> {};

// 60, 29.97 and 23.976 pictures a second stay so, each picture once.
TEST_P(SteadyRateTest, KeepsTheRateAndEveryPictureOnce) {
  const TSteadyCase& c = GetParam();
  const std::string clip = fixtures::RateClip(c.clip);
  ASSERT_EQ(fixtures::FrameNumbers(clip), Counting(c.pictures)) << "the fixture";
  const Toriginalinfo source = e2e::ProbedSource(clip);
  EXPECT_EQ(source.frame_rate, c.rate);
  EXPECT_FALSE(source.variable_rate);
  e2e::TScratchDir dir;
  const TConverted out = ConvertRow(c.profile, source, dir, "steady");
  SCOPED_TRACE(JobCommandLine(out.job));
  ASSERT_EQ(out.run.status, 0) << out.run.out;
  EXPECT_EQ(out.job.video_opt.rfind(std::string(" -r ") + c.rate + " -b ", 0), 0u)
      << out.job.video_opt;
  const auto video = e2e::Ffprobe(out.job.output, "v:0", "stream=r_frame_rate");
  EXPECT_NEAR(Fraction(video.at("r_frame_rate")), Fraction(c.rate), 0.001);
  EXPECT_EQ(fixtures::FrameNumbers(out.job.output), Counting(c.pictures));
}

std::vector<TSteadyCase> SteadyCases() {
  std::vector<TSteadyCase> cases;
  for (const TSteadyCase& clip : {TSteadyCase{"counted_60.mp4", "60", 120, 0},
                                  TSteadyCase{"counted_30000_1001.mp4", "30000/1001", 60, 0},
                                  TSteadyCase{"counted_24000_1001.mkv", "24000/1001", 48, 0}})
    for (int profile : {kMkvH264, kMkvH265, kHdMp4}) {
      TSteadyCase c = clip;
      c.profile = profile;
      cases.push_back(c);
    }
  return cases;
}

std::string SteadyName(const ::testing::TestParamInfo<TSteadyCase>& info) {
  std::string name = info.param.clip;
  name = name.substr(0, name.find('.'));
  return name.substr(name.find('_') + 1) + "_P" + std::to_string(info.param.profile);
}

INSTANTIATE_TEST_SUITE_P(Sources, SteadyRateTest, ::testing::ValuesIn(SteadyCases()), SteadyName);

// A phone's or a screen's rate: no rate is forced on it, every picture
// comes out once at its own time; a container that counts pictures at a
// fixed rate gets steps fine enough that none is lost.
TEST(VariableRate, EveryPictureComesOutOnceAtItsOwnTime) {
  const std::string clip = fixtures::RateClip("counted_vfr.mp4");
  const std::vector<int> numbers = fixtures::FrameNumbers(clip);
  ASSERT_EQ(numbers.size(), 106u);
  const std::vector<double> times = PictureTimes(clip);
  const Toriginalinfo source = e2e::ProbedSource(clip);
  EXPECT_TRUE(source.variable_rate);
  e2e::TScratchDir dir;
  for (int profile : {kMkvH264, kHdMp4, kMp4H265}) {
    const TConverted out = ConvertRow(profile, source, dir, "vfr" + std::to_string(profile));
    SCOPED_TRACE(JobCommandLine(out.job));
    ASSERT_EQ(out.run.status, 0) << out.run.out;
    EXPECT_EQ(out.job.video_opt.find("-r "), std::string::npos) << out.job.video_opt;
    EXPECT_EQ(fixtures::FrameNumbers(out.job.output), numbers);
    const std::vector<double> written = PictureTimes(out.job.output);
    ASSERT_EQ(written.size(), times.size());
    for (size_t i = 0; i < times.size(); ++i)
      EXPECT_NEAR(written[i] - written[0], times[i] - times[0], 0.002) << "picture " << i;
  }
  // AVI: a picture may stand on more than one step, but none goes.
  const TConverted avi = ConvertRow(kAviH264, source, dir, "vfr");
  ASSERT_EQ(avi.run.status, 0) << avi.run.out;
  std::vector<int> shown = fixtures::FrameNumbers(avi.job.output);
  shown.erase(std::unique(shown.begin(), shown.end()), shown.end());
  EXPECT_EQ(shown, numbers) << JobCommandLine(avi.job);
}

// The flash's picture and the beep's first sound, in the output's times.
struct TSync {
  std::vector<double> flashes;  // pictures brighter than mid-grey
  std::vector<double> beeps;    // where silence ends
};

TSync FlashesAndBeeps(const std::string& path) {
  const e2e::TRunResult r =
      e2e::Run({"ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "info", "-i", "file:" + path,
                "-filter_complex",
                "[0:v:0]signalstats,metadata=print:key=lavfi.signalstats.YAVG[v];"
                "[0:a:0]silencedetect=n=-30dB:d=0.05[a]",
                "-map", "[v]", "-map", "[a]", "-f", "null", "-"});
  TSync sync;
  double time = -1;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    if (size_t at = line.find("pts_time:"); at != std::string::npos)
      time = std::atof(line.c_str() + at + 9);
    else if (size_t yavg = line.find("YAVG=");
             yavg != std::string::npos && time >= 0 && std::atof(line.c_str() + yavg + 5) > 128)
      sync.flashes.push_back(time);
    else if (size_t end = line.find("silence_end: "); end != std::string::npos)
      sync.beeps.push_back(std::atof(line.c_str() + end + 13));
  }
  return sync;
}

struct TSyncCase {
  const char* clip;
  double picture;  // one picture's time, in seconds
};

class SyncTest : public ::testing::TestWithParam<TSyncCase> {};

// The sound starts and stays within one picture of its picture: a beep and
// a flash made at the same instant, at 1 s and at 3.5 s.
TEST_P(SyncTest, TheBeepComesWithinOnePictureOfTheFlash) {
  const TSyncCase& c = GetParam();
  const std::string clip = fixtures::RateClip(c.clip);
  const TSync made = FlashesAndBeeps(clip);
  ASSERT_EQ(made.flashes.size(), 2u) << "the fixture";
  const Toriginalinfo source = e2e::ProbedSource(clip);
  e2e::TScratchDir dir;
  for (int profile : {kMkvH264, kMkvH265, kHdMp4}) {
    // The highest quality: black pictures alone make a source of 5 kbit/s,
    // whose own rate could not draw a flash.
    const TConverted out = ConvertRow(profile, source, dir, "sync" + std::to_string(profile), 0);
    SCOPED_TRACE(JobCommandLine(out.job));
    ASSERT_EQ(out.run.status, 0) << out.run.out;
    const TSync sync = FlashesAndBeeps(out.job.output);
    ASSERT_EQ(sync.flashes.size(), 2u) << "a one-picture flash is kept";
    for (double flash : sync.flashes) {
      double nearest = 1e9;
      for (double beep : sync.beeps)
        if (std::fabs(beep - flash) < std::fabs(nearest - flash)) nearest = beep;
      EXPECT_LE(std::fabs(nearest - flash), c.picture + 1e-3)
          << "flash at " << flash << ", beep at " << nearest;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, SyncTest,
                         ::testing::Values(TSyncCase{"flash_25.mp4", 1.0 / 25},
                                           TSyncCase{"flash_30.mp4", 1.0 / 30},
                                           TSyncCase{"flash_60.mp4", 1.0 / 60},
                                           TSyncCase{"flash_24000_1001.mp4", 1001.0 / 24000}),
                         [](const ::testing::TestParamInfo<TSyncCase>& info) {
                           std::string name = info.param.clip;
                           // Not digits alone, which CTest's listing misreads.
                           return "at_" + name.substr(6, name.find('.') - 6);
                         });

}  // namespace
}  // namespace fp
