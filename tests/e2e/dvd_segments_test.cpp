// A long DVD title is encoded in segments from a copy of it beside the
// output: a run killed outright leaves the copy and its whole segments, the
// same job run again goes on from them without reading the disc again, and
// what comes out is what one run makes of the title.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "encoder_support.h"
#include "fixtures/dvd_fixture.h"
#include "fixtures/fixtures.h"
#include "fixtures/interlaced.h"
#include "ifoinfo/ifoinfo.h"
#include "segment_support.h"

namespace fp::e2e {
namespace {

namespace fs = std::filesystem;

// The disc's title 1 as one address, from its listing.
std::string TitleAddress(const std::string& root, const std::string& audio,
                         const std::string& sub) {
  const int32_t h = ifoinfo::ifoOpen((root + "/VIDEO_TS/VIDEO_TS.IFO").c_str(), 0);
  uint8_t time[ifoinfo::kIfoTimeSize];
  const int n = ifoinfo::ifoGetPGCIInfo(h, 0, time);
  std::vector<uint8_t> records(static_cast<size_t>(n) * ifoinfo::kIfoCellRecordSize);
  ifoinfo::ifoGetPGCICells(h, 0, records.data());
  const auto sector = [&](int cell, int at) {
    const uint8_t* r = records.data() + cell * ifoinfo::kIfoCellRecordSize + at;
    return std::to_string(r[0] | r[1] << 8 | r[2] << 16 | r[3] << 24);
  };
  return "vts://01*" + sector(0, 0) + "*" + sector(n - 1, 4) + "*" + audio + "*" + sub + "*/" +
         root;
}

bool Copied(const std::string& out) {
  return out.find("Copying the title") != std::string::npos;
}

int Pictures(const std::string& path) {
  const TRunResult r =
      Run({"ffprobe", "-v", "error", "-count_packets", "-select_streams", "v:0", "-show_entries",
           "stream=nb_read_packets", "-of", "csv=p=0", "file:" + path});
  return r.out.empty() ? -1 : std::atoi(r.out.c_str());
}

// Every stream's kind, language and default flag, one line each.
std::string StreamList(const std::string& path) {
  return Run({"ffprobe", "-v", "error", "-show_entries",
              "stream=codec_type:stream_tags=language:stream_disposition=default", "-of", "csv=p=0",
              "file:" + path})
      .out;
}

// The kept sub-pictures' times and bytes.
std::string SubPictures(const std::string& path) {
  const TRunResult times =
      Run({"ffprobe", "-v", "error", "-select_streams", "s", "-show_entries",
           "packet=pts_time,duration_time,size", "-of", "csv=p=0", "file:" + path});
  return times.out;
}

// Per picture, whether the burnt-in subtitle shows: the middle of its
// inner box, scaled to 352x240, is its blue.
std::vector<bool> SubtitleShown(const TScratchDir& dir, const std::string& path) {
  const std::string raw = dir / "box.rgb";
  const TRunResult r = Run({"ffmpeg", "-v", "error", "-y", "-i", "file:" + path, "-map", "0:v:0",
                            "-vf", "crop=80:8:136:196,scale=1:1:flags=area", "-pix_fmt", "rgb24",
                            "-f", "rawvideo", "file:" + raw});
  EXPECT_EQ(r.status, 0) << r.out;
  const std::string bytes = fixtures::ReadFileText(raw);
  fs::remove(raw);
  std::vector<bool> shown;
  const uint8_t core[3] = {fixtures::kSubtitleCore >> 16 & 0xFF,
                           fixtures::kSubtitleCore >> 8 & 0xFF, fixtures::kSubtitleCore & 0xFF};
  for (size_t at = 0; at + 3 <= bytes.size(); at += 3) {
    int apart = 0;
    for (int i = 0; i < 3; ++i) apart += std::abs(uint8_t(bytes[at + i]) - core[i]);
    shown.push_back(apart < 60);
  }
  return shown;
}

// "25-124 175-211": the pictures shown, run by run.
std::string Runs(const std::vector<bool>& shown) {
  std::string text;
  for (size_t i = 0; i < shown.size(); ++i) {
    if (!shown[i] || (i > 0 && shown[i - 1])) continue;
    size_t end = i;
    while (end + 1 < shown.size() && shown[end + 1]) ++end;
    text += (text.empty() ? "" : " ") + std::to_string(i) + "-" + std::to_string(end);
  }
  return text;
}

// The sound's level in 10 ms windows past the encoders' first and last
// frames: where one output's departs from the other's, something was lost
// or added there (a gap or a click at a join). Returns the largest ratio
// either way.
double LevelApart(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
  const auto level = [](const std::vector<int16_t>& s, size_t at) {
    double sum = 0;
    for (size_t i = at; i < at + 480; ++i) sum += double(s[i]) * s[i];
    return std::sqrt(sum / 480) + 1;
  };
  double apart = 1;
  const size_t end = std::min(a.size(), b.size());
  for (size_t at = 4800; at + 480 + 4800 <= end; at += 480) {
    const double ratio = level(a, at) / level(b, at);
    apart = std::max({apart, ratio, 1 / ratio});
  }
  return apart;
}

struct TDiscCase {
  const char* name;
  const char* disc;  // a DvdFolder name, or "ntsc_29i_dvd" (interlaced)
  const char* sub;   // the sub-picture to keep, "0" for none
  const char* ext;
  const char* rate;
  const char* limit;
  const char* chapters;  // "" for none
  const char* segment;   // FRAMEPRESS_SEGMENT_SECONDS
  int pictures;
  int kill_after;  // whole segments
  const char* audio = "0x80";
  const char* af = "";  // the job's own sound filter, "" for none
};

// The PAL disc of three chapters, to mkv in 4 s segments.
const TDiscCase kPal = {"pal",
                        "pal_chapters",
                        "0",
                        ".mkv",
                        "25",
                        "14.4",
                        "0,4.8,9.6",
                        "4",
                        3 * fixtures::kPalChapterPictures,
                        0};

void PrintTo(const TDiscCase& c, std::ostream* os) {
  *os << c.name;
}

std::vector<std::string> Command(const TDiscCase& c, const std::string& output,
                                 const std::vector<std::string>& more = {}) {
  const bool interlaced = std::string(c.disc) == "ntsc_29i_dvd";
  const std::string root = interlaced ? fixtures::Interlaced(c.disc) : fixtures::DvdFolder(c.disc);
  std::vector<std::string> argv = {fixtures::EncoderPath(),
                                   "-y",
                                   "-i",
                                   TitleAddress(root, c.audio, c.sub),
                                   "-vcodec",
                                   "libx264",
                                   "-preset",
                                   "medium",
                                   "-b",
                                   "500k",
                                   "-s",
                                   "352x240",
                                   "-r",
                                   c.rate,
                                   "-acodec",
                                   "aac",
                                   "-ab",
                                   "128k",
                                   "-t",
                                   c.limit};
  if (*c.chapters) argv.insert(argv.end(), {"-chapters", c.chapters});
  if (*c.af) argv.insert(argv.end(), {"-af", c.af});
  argv.insert(argv.end(), more.begin(), more.end());
  argv.push_back(output);
  return argv;
}

class DvdSegments : public ::testing::TestWithParam<TDiscCase> {};

TEST_P(DvdSegments, AKilledTitleGoesOnFromItsCopyAndSegmentsAndMatchesOneRun) {
  const TDiscCase& c = GetParam();
  const bool interlaced = std::string(c.disc) == "ntsc_29i_dvd";
  const double picture = std::string(c.rate) == "25" ? 1.0 / 25 : 1001.0 / 30000;
  const TEnv in_segments = {{"FRAMEPRESS_SEGMENT_SECONDS", c.segment}};
  TScratchDir dir;
  const std::string whole = dir / (std::string("whole") + c.ext);
  const std::string resumed = dir / (std::string("resumed") + c.ext);

  const TRunResult once =
      e2e::Run(Command(c, whole), {{"FRAMEPRESS_SEGMENT_SECONDS", "1000"}}, 300);
  ASSERT_EQ(once.status, 0) << once.out;
  EXPECT_FALSE(Copied(once.out)) << "a title shorter than two segments is one run";

  const std::vector<std::string> left =
      KilledAfter(dir, Command(c, resumed), in_segments, c.kill_after);
  EXPECT_TRUE(std::find(left.begin(), left.end(), "title.nut") != left.end());
  EXPECT_TRUE(std::find(left.begin(), left.end(), "00000.mkv") != left.end());

  const TRunResult again = e2e::Run(Command(c, resumed), in_segments, 300);
  ASSERT_EQ(again.status, 0) << again.out;
  EXPECT_GE(SegmentsKept(again.out).first, c.kill_after) << again.out;
  EXPECT_FALSE(Copied(again.out)) << "the copy is kept, the disc not read again";
  EXPECT_EQ(dir.Names(),
            (std::vector<std::string>{fs::path(resumed).filename(), fs::path(whole).filename()}))
      << "neither the copy, the segments nor the temporary file stay";
  if (interlaced) {
    // The look at the disc still decides, on the disc.
    EXPECT_NE(once.out.find("Interlaced pictures: deinterlaced"), std::string::npos) << once.out;
    EXPECT_NE(again.out.find("Interlaced pictures: deinterlaced"), std::string::npos) << again.out;
  }

  EXPECT_EQ(Pictures(whole), c.pictures);
  EXPECT_EQ(Pictures(resumed), c.pictures);
  EXPECT_NEAR(Duration(resumed), Duration(whole), picture);
  EXPECT_EQ(ChapterStarts(resumed), ChapterStarts(whole));
  EXPECT_EQ(StreamList(resumed), StreamList(whole));
  EXPECT_EQ(SubPictures(resumed), SubPictures(whole));
  if (std::string(c.sub) != "0" && std::string(c.ext) != ".mkv") {
    // Burnt in: shown until the picture one run shows it until, also on
    // the pictures after a cut that a subtitle lies across, and from the
    // picture the disc times it at (1 s and 7 s of the title). One run
    // draws a sub-picture that the program stream carries after its
    // picture from the next picture on.
    const std::vector<bool> one = SubtitleShown(dir, whole), shown = SubtitleShown(dir, resumed);
    ASSERT_EQ(shown.size(), one.size());
    EXPECT_EQ(Runs(shown), "25-125 175-212") << "one run: " << Runs(one);
    for (size_t i = 0; i < shown.size(); ++i)
      if (shown[i] != one[i]) {
        EXPECT_TRUE(i + 1 < shown.size() && shown[i] && shown[i + 1] && !one[i] && one[i + 1] &&
                    (i == 0 || !shown[i - 1]))
            << "picture " << i << ": " << Runs(shown) << " against one run's " << Runs(one);
      }
  }

  const std::vector<int16_t> a = Samples(dir, resumed), b = Samples(dir, whole);
  ASSERT_GT(a.size(), 48000u * 3);
  EXPECT_NEAR(double(a.size()), double(b.size()), 1024);
  // LPCM's samples reach the encoder as they are, every one.
  if (std::string(c.audio) == "0xa0") {
    EXPECT_EQ(a.size(), b.size());
  }
  EXPECT_LT(LevelApart(a, b), 1.25) << "the sound as one run gives it, no gap at a join";
}

INSTANTIATE_TEST_SUITE_P(
    Discs, DvdSegments,
    ::testing::Values(
        // 40 s in five segments, three chapters, two of them across joins.
        TDiscCase{"ntsc_mp4_chapters", "ntsc_chapters", "0", ".mp4", "30000/1001", "40.04",
                  "0,13.3467,26.6933", "8", 3 * fixtures::kNtscChapterPictures, 2},
        // The sub-pictures kept as a stream of their own, one shown across a join.
        TDiscCase{"pal_mkv_subpictures", "subtitled_chapters", "0x20", ".mkv", "25", "9",
                  "0,3.6,6.6", "3", 225, 1},
        TDiscCase{"ntsc_interlaced", "ntsc_29i_dvd", "0", ".mkv", "30000/1001", "4", "", "2", 120,
                  1},
        // Burnt in, the subtitle of 1 s to 5 s shown across the cut at 3 s.
        TDiscCase{"pal_mp4_burnt", "subtitled_chapters", "0x20", ".mp4", "25", "9", "0,3.6,6.6",
                  "3", 225, 1},
        // LPCM sound, which the copy holds losslessly.
        TDiscCase{"ntsc_mp4_lpcm", "ntsc_lpcm", "0", ".mp4", "30000/1001", "20.02", "", "4", 600, 2,
                  "0xa0"},
        // The job's own sound filter, with the cut of the sound before the
        // first picture; the sound as loud as one run makes it. Its -r in
        // Matroska times the pictures on the rate's steps from each
        // piece's start: a piece that started between two steps would keep
        // a picture more at the job's end.
        TDiscCase{"ntsc_mkv_af", "ntsc_chapters", "0", ".mkv", "30000/1001", "16.016", "", "4", 480,
                  1, "0x80", "volume=0.25,highpass=f=200"}),
    [](const auto& info) { return std::string(info.param.name); });

// Segments side by side make what one run makes.
TEST(DvdSegmentsSideBySide, MakeWhatOneRunMakes) {
  const TDiscCase c = kPal;
  TScratchDir dir;
  const TRunResult r = e2e::Run(Command(c, dir / "side.mkv", {"-segworkers", "2"}),
                                {{"FRAMEPRESS_SEGMENT_SECONDS", c.segment}}, 300);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(Copied(r.out)) << r.out;
  EXPECT_EQ(Pictures(dir / "side.mkv"), c.pictures);
  EXPECT_NEAR(Duration(dir / "side.mkv"), 14.4, 0.05);
  EXPECT_EQ(ChapterStarts(dir / "side.mkv"), (std::vector<double>{0, 4.8, 9.6}));
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"side.mkv"});
}

// A run killed while it copies the title leaves half a copy, which the
// next run does not take for the title: it copies it again.
TEST(DvdSegmentsCopy, AKilledCopyIsMadeAgain) {
  const TDiscCase c = kPal;
  const TEnv env = {{"FRAMEPRESS_SEGMENT_SECONDS", c.segment}};
  TScratchDir dir;
  const std::string out = dir / "out.mkv";
  {
    TProcess encoder(Command(c, out), env);
    const bool copying = SegmentFileAppears(dir, "title.part.nut", 60);
    kill(-encoder.pid(), SIGKILL);
    encoder.Wait(10);
    ASSERT_TRUE(copying) << encoder.Output();
  }
  const TRunResult again = e2e::Run(Command(c, out), env, 300);
  ASSERT_EQ(again.status, 0) << again.out;
  EXPECT_TRUE(Copied(again.out)) << again.out;
  EXPECT_EQ(Pictures(out), c.pictures);
  EXPECT_NEAR(Duration(out), 14.4, 0.05);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"out.mkv"});
}

// Stop while the title is copied keeps nothing, as it does later.
TEST(DvdSegmentsCopy, AStopWhileCopyingLeavesNothing) {
  const TDiscCase c = kPal;
  TScratchDir dir;
  ExpectAStopLeavesNothing(dir, Command(c, dir / "out.mkv"),
                           {{"FRAMEPRESS_SEGMENT_SECONDS", c.segment}}, "title.part.nut");
}

// Runs that share a title's segments (a cluster's tasks) copy it once:
// the others wait for the copy, then each makes its share.
TEST(DvdSegmentsShared, TwoRunsCopyTheTitleOnceAndMakeOneOutput) {
  const TDiscCase c = kPal;
  const TEnv env = {{"FRAMEPRESS_SEGMENT_SECONDS", c.segment}, {"FRAMEPRESS_SHARED_SEGMENTS", "1"}};
  TScratchDir dir;
  const std::string out = dir / "film.mkv";
  TProcess first(Command(c, out), env);
  TProcess second(Command(c, out), env);
  const TRunResult a = first.Wait(300), b = second.Wait(300);
  const std::vector<int> statuses = {a.status, b.status};
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 0), 1) << a.out << "\n----\n" << b.out;
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 75), 1);
  EXPECT_NE(Copied(a.out), Copied(b.out)) << a.out << "\n----\n" << b.out;
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"film.mkv"});
  EXPECT_EQ(Pictures(out), c.pictures);
  EXPECT_EQ(ChapterStarts(out), (std::vector<double>{0, 4.8, 9.6}));
}

// A title that cannot be copied (no room beside the output, here an ffmpeg
// that fails the copy) is converted in one run from the disc, whole.
TEST(DvdSegmentsOneRun, ATitleThatCannotBeCopiedIsConvertedInOneRun) {
  const TDiscCase c = kPal;
  TScratchDir dir;
  const std::string ffmpeg = dir / "ffmpeg";
  std::ofstream(ffmpeg) << "#!/bin/sh\ncase \"$*\" in *title.part.nut*) exit 1;; esac\n"
                           "exec ffmpeg \"$@\"\n";
  fs::permissions(ffmpeg, fs::perms::owner_all);
  const std::string out = dir / "out.mkv";
  const TRunResult r =
      e2e::Run(Command(c, out),
               {{"FRAMEPRESS_SEGMENT_SECONDS", c.segment}, {"FRAMEPRESS_FFMPEG", ffmpeg}}, 300);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("converting in one run"), std::string::npos) << r.out;
  EXPECT_EQ(Pictures(out), c.pictures);
  EXPECT_EQ(ChapterStarts(out), (std::vector<double>{0, 4.8, 9.6}));
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"ffmpeg", "out.mkv"}));
}

}  // namespace
}  // namespace fp::e2e
