// Long jobs in segments: a run killed outright leaves whole segments that
// the same job, started again, keeps; anything else starts afresh, and what
// comes out is what one run makes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <thread>

#include "encoder_support.h"
#include "fixtures/fixtures.h"
#include "fixtures/rates.h"
#include "names/host_mark.h"
#include "names/temporary_name.h"
#include "segment_support.h"

namespace fp::e2e {
namespace {

namespace fs = std::filesystem;

// 3 s segments: a 12 s clip makes four.
const TEnv kEnv = {{"FRAMEPRESS_SEGMENT_SECONDS", "3"}};
constexpr double kSegment = 3;

// Slow enough to be killed part way through the picture.
std::vector<std::string> JobOptions(const std::string& rate = "600k") {
  return {"-vcodec", "libx264", "-preset", "slower", "-b", rate, "-acodec", "aac", "-ab", "128k"};
}

// The first time a run reports, in seconds.
double FirstTime(const std::string& out) {
  for (const std::string& piece : CrPieces(out))
    if (const size_t at = piece.find("time="); at != std::string::npos)
      return std::atof(piece.c_str() + at + 5);
  return -1;
}

// The tone's level in every 10 ms from 0.5 s to the last half second, as a
// share of the median: a gap or a jump at a join shows as a window apart.
std::pair<double, double> LevelSpread(const std::vector<int16_t>& samples) {
  std::vector<double> levels;
  for (size_t at = 24000; at + 480 + 24000 <= samples.size(); at += 480) {
    double sum = 0;
    for (size_t i = at; i < at + 480; ++i) sum += double(samples[i]) * samples[i];
    levels.push_back(std::sqrt(sum / 480));
  }
  if (levels.empty()) return {0, 0};
  std::vector<double> sorted = levels;
  std::sort(sorted.begin(), sorted.end());
  const double median = sorted[sorted.size() / 2];
  return {sorted.front() / median, sorted.back() / median};
}

struct TClipCase {
  const char* name;
  const char* clip;
  const char* ext;
  double frame;  // one picture's time
};

void PrintTo(const TClipCase& c, std::ostream* os) {
  *os << c.name;
}

class SegmentResume : public ::testing::TestWithParam<TClipCase> {};

TEST_P(SegmentResume, KilledRunGoesOnFromItsWholeSegmentsAndMatchesOneRun) {
  const TClipCase& c = GetParam();
  const std::string clip = fixtures::RateClip(c.clip);
  TScratchDir dir;
  const std::string whole = dir / (std::string("whole") + c.ext);
  const std::string resumed = dir / (std::string("resumed") + c.ext);

  const TRunResult once = e2e::Run(EncoderCommand(clip, JobOptions(), whole), kEnv, 300);
  ASSERT_EQ(once.status, 0) << once.out;
  EXPECT_EQ(SegmentsKept(once.out).first, -1);
  EXPECT_TRUE(SegmentFolders(dir).empty()) << "a finished job keeps no segments";

  const std::vector<std::string> left =
      WholeSegments(KilledAfter(dir, EncoderCommand(clip, JobOptions(), resumed), kEnv, 2));
  ASSERT_GE(left.size(), 2u);
  EXPECT_EQ(left[0], "00000.mkv");
  EXPECT_EQ(left[1], "00001.mkv");

  const TRunResult again = e2e::Run(EncoderCommand(clip, JobOptions(), resumed), kEnv, 300);
  ASSERT_EQ(again.status, 0) << again.out;
  const int kept = SegmentsKept(again.out).first;
  EXPECT_GE(kept, 2) << again.out;
  EXPECT_LE(kept, 3);
  // Progress goes on from where the kept segments end, in the source's time.
  EXPECT_NEAR(FirstTime(again.out), kept * kSegment, 0.5) << again.out;
  EXPECT_EQ(dir.Names(),
            (std::vector<std::string>{fs::path(resumed).filename(), fs::path(whole).filename()}))
      << "neither segments nor the temporary file stay";

  // Every picture once, in order, as one run gives them.
  const std::vector<int> numbers = fixtures::FrameNumbers(resumed);
  std::vector<int> expected(numbers.size());
  std::iota(expected.begin(), expected.end(), 0);
  const auto apart = std::mismatch(numbers.begin(), numbers.end(), expected.begin());
  EXPECT_EQ(numbers, expected) << "first apart at picture " << apart.first - numbers.begin();
  EXPECT_EQ(numbers.size(), fixtures::FrameNumbers(whole).size());
  EXPECT_EQ(numbers.size(), fixtures::FrameNumbers(clip).size()) << "as many as the source";
  EXPECT_NEAR(Duration(resumed), Duration(whole), c.frame);
  EXPECT_EQ(ChapterStarts(resumed), ChapterStarts(whole));
  EXPECT_EQ(Ffprobe(resumed, "", "format_tags=title")["TAG:title"],
            Ffprobe(whole, "", "format_tags=title")["TAG:title"]);

  // The sound is one run's: no gap or click at a join.
  const std::vector<int16_t> a = Samples(dir, resumed), b = Samples(dir, whole);
  ASSERT_GT(a.size(), 48000u * 11);
  EXPECT_NEAR(double(a.size()), double(b.size()), 1024);
  const auto [low, high] = LevelSpread(a);
  EXPECT_GT(low, 0.9);
  EXPECT_LT(high, 1.1);
}

INSTANTIATE_TEST_SUITE_P(
    Clips, SegmentResume,
    ::testing::Values(TClipCase{"mp4_30fps", "counted_30_12s.mp4", ".mp4", 1.0 / 30},
                      TClipCase{"mkv_60fps_chapters", "counted_60_12s.mkv", ".mkv", 1.0 / 60}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SegmentResume, ChaptersAndTitleOfTheSourceAreKept) {
  TScratchDir dir;
  const std::string out = dir / "out.mkv";
  const TRunResult r = e2e::Run(
      EncoderCommand(fixtures::RateClip("counted_60_12s.mkv"), JobOptions(), out), kEnv, 300);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(ChapterStarts(out), (std::vector<double>{0, 4, 8}));
  EXPECT_EQ(Ffprobe(out, "", "format_tags=title")["TAG:title"], "Twelve seconds");
  EXPECT_NEAR(Duration(out), 12, 0.05);
}

std::vector<std::string> WithWorkers(int workers) {
  std::vector<std::string> options = JobOptions();
  options.insert(options.end(), {"-segworkers", std::to_string(workers)});
  return options;
}

// Every picture once, in order, as many as the source has.
void ExpectEveryPictureOnce(const std::string& out, const std::string& source) {
  const std::vector<int> numbers = fixtures::FrameNumbers(out);
  std::vector<int> expected(numbers.size());
  std::iota(expected.begin(), expected.end(), 0);
  const auto apart = std::mismatch(numbers.begin(), numbers.end(), expected.begin());
  EXPECT_EQ(numbers, expected) << "first apart at picture " << apart.first - numbers.begin();
  EXPECT_EQ(numbers.size(), fixtures::FrameNumbers(source).size()) << "as many as the source";
}

// Segments side by side make what one run makes, and tell one progress
// that never goes back; a kill keeps every whole segment, also those after
// one a slower worker had not finished, and a run with another number of
// workers is the same job and goes on from them.
TEST(SegmentsSideBySide, MakeWhatOneRunMakesAndAKillKeepsEveryWholeSegment) {
  const std::string clip = fixtures::RateClip("counted_30_12s.mp4");
  TScratchDir dir;
  const std::string side = dir / "side.mp4";
  const TRunResult r = e2e::Run(EncoderCommand(clip, WithWorkers(2), side), kEnv, 300);
  ASSERT_EQ(r.status, 0) << r.out;
  ExpectEveryPictureOnce(side, clip);
  EXPECT_NEAR(Duration(side), 12, 1.0 / 30);
  std::vector<double> times;
  for (const std::string& piece : CrPieces(r.out))
    if (const size_t at = piece.find("time="); at != std::string::npos)
      times.push_back(std::atof(piece.c_str() + at + 5));
  ASSERT_FALSE(times.empty()) << r.out;
  EXPECT_TRUE(std::is_sorted(times.begin(), times.end())) << r.out;
  EXPECT_NEAR(times.back(), 12, 0.1);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"side.mp4"});

  const std::string resumed = dir / "resumed.mp4";
  const std::vector<std::string> left =
      WholeSegments(KilledAfter(dir, EncoderCommand(clip, WithWorkers(2), resumed), kEnv, 2));
  const std::vector<std::string> folders = SegmentFolders(dir);
  ASSERT_EQ(folders.size(), 1u);
  // The first worker the slower one (as it may be by itself): a gap before
  // whole segments.
  fs::remove(folders[0] + "/00000.mkv");
  const auto whole = std::count_if(left.begin(), left.end(), [](const std::string& name) {
    return name.size() == 9 && name != "00000.mkv";
  });
  ASSERT_GE(whole, 1);
  const TRunResult again = e2e::Run(EncoderCommand(clip, WithWorkers(3), resumed), kEnv, 300);
  ASSERT_EQ(again.status, 0) << again.out;
  EXPECT_EQ(SegmentsKept(again.out).first, whole) << again.out;
  ExpectEveryPictureOnce(resumed, clip);
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"resumed.mp4", "side.mp4"}));
}

// Runs that share the job's segments (a cluster's tasks on one film): each
// makes those no other holds, exactly one joins them, and the others end
// telling so, with no file of their own. A run killed part way gives its
// segment up to the others.
TEST(SegmentsShared, TwoRunsMakeOneOutputAndAKilledOneLeavesItsSegmentToTheOther) {
  const std::string clip = fixtures::RateClip("counted_30_12s.mp4");
  const TEnv env = {{"FRAMEPRESS_SEGMENT_SECONDS", "3"}, {"FRAMEPRESS_SHARED_SEGMENTS", "1"}};
  for (const bool kill_one : {false, true}) {
    SCOPED_TRACE(kill_one ? "one killed" : "both whole");
    TScratchDir dir;
    const std::string out = dir / "film.mp4";
    TProcess first(EncoderCommand(clip, JobOptions(), out), env);
    TProcess second(EncoderCommand(clip, JobOptions(), out), env);
    TRunResult ended_first, ended_second;
    if (kill_one) {
      // Killed once it is at work on a segment of its own.
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
      while (second.Output().find("time=") == std::string::npos &&
             std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      kill(-second.pid(), SIGKILL);
      ended_second = second.Wait(10);
      ended_first = first.Wait(300);
      ASSERT_EQ(ended_first.status, 0) << ended_first.out;
    } else {
      ended_first = first.Wait(300);
      ended_second = second.Wait(300);
      const std::vector<int> statuses = {ended_first.status, ended_second.status};
      EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 0), 1) << ended_first.out << "\n----\n"
                                                                    << ended_second.out;
      EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 75), 1);
      // Both did their share.
      EXPECT_NE(ended_first.out.find("time="), std::string::npos);
      EXPECT_NE(ended_second.out.find("time="), std::string::npos);
    }
    // One output, no segments left; a killed run's part file waits for the
    // next run for this output, which clears it.
    std::vector<std::string> names = dir.Names();
    std::erase_if(names, [&](const std::string& name) {
      return kill_one && name.starts_with(".film.part-") && !name.ends_with(".seg");
    });
    EXPECT_EQ(names, std::vector<std::string>{"film.mp4"});
    ExpectEveryPictureOnce(out, clip);
    EXPECT_NEAR(Duration(out), 12, 1.0 / 30);
  }
}

// A run that comes once another has joined the shared segments (a task
// requeued late) finds the output by its record and makes nothing.
TEST(SegmentsShared, ARunThatComesAfterTheJoinMakesNoSecondFile) {
  const std::string clip = fixtures::RateClip("counted_30_12s.mp4");
  const TEnv env = {{"FRAMEPRESS_SEGMENT_SECONDS", "3"}, {"FRAMEPRESS_SHARED_SEGMENTS", "1"}};
  TScratchDir dir;
  std::vector<std::string> options = JobOptions("300k");
  options.push_back("-jobrecord");
  const TRunResult first = e2e::Run(EncoderCommand(clip, options, dir / "film.mp4"), env, 300);
  ASSERT_EQ(first.status, 0) << first.out;
  const TRunResult late = e2e::Run(EncoderCommand(clip, options, dir / "film.mp4"), env, 300);
  EXPECT_EQ(late.status, 75) << late.out;
  EXPECT_NE(late.out.find("has joined its segments into"), std::string::npos) << late.out;
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"film.mp4"});
}

// The grey levels of the picture at seconds, one byte a pixel.
std::string GreyPicture(const std::string& path, double seconds) {
  return e2e::Run({"ffmpeg", "-v", "error", "-ss", std::to_string(seconds), "-i", "file:" + path,
                   "-frames:v", "1", "-vf", "format=gray", "-f", "rawvideo", "pipe:1"})
      .out;
}

// Pixels of the lower third that tell the two pictures apart.
int LowerThirdApart(const std::string& a, const std::string& b, int width) {
  if (a.size() != b.size() || a.empty()) return -1;
  int apart = 0;
  for (size_t i = a.size() * 2 / 3 / width * width; i < a.size(); ++i)
    apart +=
        std::abs(int(static_cast<unsigned char>(a[i])) - static_cast<unsigned char>(b[i])) > 60;
  return apart;
}

// A text subtitle burnt in shows at its own times in every segment, also
// one shown across a cut, and in a run that goes on after a kill.
TEST(SegmentResume, ASubtitleBurntInShowsAtItsTimesInEverySegment) {
  const std::string clip = fixtures::RateClip("counted_30_12s.mp4");
  TScratchDir dir;
  // Segments of 3 s: the cues fall in the second, and across the third cut.
  const std::string srt = dir / "cues.srt";
  std::ofstream(srt) << "1\n00:00:04,000 --> 00:00:05,000\nFOUR FOUR FOUR\n\n"
                        "2\n00:00:07,500 --> 00:00:10,000\nSEVEN SEVEN SEVEN\n";
  // AVI holds no text subtitle: it is burnt in.
  const std::string plain = dir / "plain.avi", burnt = dir / "burnt.avi";
  ASSERT_EQ(e2e::Run(EncoderCommand(clip, JobOptions(), plain), kEnv, 300).status, 0);
  std::vector<std::string> options = JobOptions();
  options.insert(options.end(), {"-subfile", srt});
  ASSERT_GE(WholeSegments(KilledAfter(dir, EncoderCommand(clip, options, burnt), kEnv, 1)).size(),
            1u);
  const TRunResult r = e2e::Run(EncoderCommand(clip, options, burnt), kEnv, 300);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_GE(SegmentsKept(r.out).first, 1) << "cut in segments: " << r.out;
  for (const auto& [seconds, shown] :
       {std::pair{1.5, false}, std::pair{4.5, true}, std::pair{6.5, false}, std::pair{8.0, true},
        std::pair{9.5, true}, std::pair{11.0, false}}) {
    const int apart =
        LowerThirdApart(GreyPicture(plain, seconds), GreyPicture(burnt, seconds), 480);
    ASSERT_GE(apart, 0) << seconds;
    if (shown)
      EXPECT_GT(apart, 150) << "at " << seconds << " s";
    else
      EXPECT_LT(apart, 40) << "at " << seconds << " s";
  }
}

// What makes a run start afresh although an interrupted one left segments.
struct TFreshCase {
  const char* name;
  std::vector<std::string> options;  // of the second run
  bool touch_source;
  // The first run's looks decided other pictures (a crop found, say, where
  // the second finds none): its manifest tells another picture.
  bool other_pictures = false;
};

void PrintTo(const TFreshCase& c, std::ostream* os) {
  *os << c.name;
}

class SegmentFresh : public ::testing::TestWithParam<TFreshCase> {};

TEST_P(SegmentFresh, StartsAfreshAndRemovesTheLeftSegments) {
  const TFreshCase& c = GetParam();
  TScratchDir dir;
  const std::string source = dir / "source.mp4";
  fs::copy_file(fixtures::RateClip("counted_30_12s.mp4"), source);
  const std::string out = dir / "out.mp4";
  ASSERT_GE(
      WholeSegments(KilledAfter(dir, EncoderCommand(source, JobOptions(), out), kEnv, 1)).size(),
      1u);
  if (c.touch_source) {
    // The same bytes, written again later: a new file as far as anyone can tell.
    const timeval later[2] = {{std::time(nullptr) + 60, 0}, {std::time(nullptr) + 60, 0}};
    ASSERT_EQ(utimes(source.c_str(), later), 0);
  }
  if (c.other_pictures) {
    for (const std::string& name : dir.Names()) {
      if (!name.ends_with(".seg")) continue;
      const std::string manifest = dir / (name + "/manifest");
      std::string text = fixtures::ReadFileText(manifest);
      const size_t dash = text.find('-');
      ASSERT_NE(dash, std::string::npos) << text;
      text.replace(dash + 1, 16, "0123456789abcdef");
      std::ofstream(manifest) << text;
    }
  }
  const TRunResult r = e2e::Run(EncoderCommand(source, c.options, out), kEnv, 300);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(SegmentsKept(r.out).first, -1) << r.out;
  EXPECT_LT(FirstTime(r.out), 1);
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"out.mp4", "source.mp4"}));
  EXPECT_EQ(fixtures::FrameNumbers(out).size(), 360u);
}

INSTANTIATE_TEST_SUITE_P(Changes, SegmentFresh,
                         ::testing::Values(TFreshCase{"other_bitrate", JobOptions("500k"), false},
                                           TFreshCase{"source_changed", JobOptions(), true},
                                           TFreshCase{"other_pictures", JobOptions(), false, true},
                                           TFreshCase{"no_resume",
                                                      [] {
                                                        auto o = JobOptions();
                                                        o.push_back("-noresume");
                                                        return o;
                                                      }(),
                                                      false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SegmentStop, StopLeavesNothing) {
  TScratchDir dir;
  const std::string out = dir / "out.mp4";
  ExpectAStopLeavesNothing(
      dir, EncoderCommand(fixtures::RateClip("counted_30_12s.mp4"), JobOptions(), out), kEnv,
      "00001.mkv");
}

// Numbers of processes come round again: a killed run's number given to a
// process that started later leaves the run's segments to its next run.
TEST(SegmentResume, AKilledRunsNumberGivenToAnotherProcessKeepsItsSegments) {
  TScratchDir dir;
  const std::string clip = fixtures::RateClip("counted_30_12s.mp4");
  const std::string out = dir / "out.mp4";
  ASSERT_FALSE(
      WholeSegments(KilledAfter(dir, EncoderCommand(clip, JobOptions(), out), kEnv, 1)).empty());
  const std::vector<std::string> folders = SegmentFolders(dir);
  ASSERT_EQ(folders.size(), 1u);
  // Started well after the run made its folder, as a process given its
  // number would be.
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  TProcess other({"sleep", "60"});
  fs::rename(folders[0], names::TemporaryNameFor(out, names::HostMark(), other.pid()) + ".seg");
  const TRunResult again = e2e::Run(EncoderCommand(clip, JobOptions(), out), kEnv, 300);
  ASSERT_EQ(again.status, 0) << again.out;
  EXPECT_GE(SegmentsKept(again.out).first, 1) << again.out;
  ExpectEveryPictureOnce(out, clip);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"out.mp4"});
}

// A gone run's segments of another output stay a week, then go; a live
// run's are never touched.
TEST(SegmentLeftovers, OnlyAWeekOldOnesOfGoneRunsAreRemoved) {
  TScratchDir dir;
  const std::string host = names::HostMark();
  // No process has a pid this high.
  const std::string gone = dir / (".other.part-" + host + "-2147483600.mp4.seg");
  const std::string live =
      dir / (".busy.part-" + host + "-" + std::to_string(getpid()) + ".mp4.seg");
  const std::string recent = dir / (".recent.part-" + host + "-2147483601.mp4.seg");
  // Shared among runs: given up after a week without a new segment.
  const std::string shared_old = dir / ".film.mp4.0123456789abcdef.seg";
  const std::string shared_recent = dir / ".film.mkv.0123456789abcdef.seg";
  for (const std::string& folder : {gone, live, recent, shared_old, shared_recent}) {
    fs::create_directory(folder);
    std::ofstream(folder + "/lock");
    std::ofstream(folder + "/00000.mkv") << "x";
  }
  const timeval old[2] = {{std::time(nullptr) - 8 * 86400, 0}, {std::time(nullptr) - 8 * 86400, 0}};
  ASSERT_EQ(utimes(gone.c_str(), old), 0);
  ASSERT_EQ(utimes(live.c_str(), old), 0);
  ASSERT_EQ(utimes(shared_old.c_str(), old), 0);
  const TRunResult r = Convert(fixtures::RateClip("counted_60.mp4"), {"-vcodec", "libx264"},
                               dir / "short.mp4", kEnv);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_FALSE(fs::exists(gone));
  EXPECT_TRUE(fs::exists(live + "/00000.mkv"));
  EXPECT_TRUE(fs::exists(recent + "/00000.mkv"));
  EXPECT_FALSE(fs::exists(shared_old));
  EXPECT_TRUE(fs::exists(shared_recent + "/00000.mkv"));
}

}  // namespace
}  // namespace fp::e2e
