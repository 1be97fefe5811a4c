// Every profile converts into what its name promises: the job is built as the
// program builds it in file mode with the profile's default choices, run
// through register.dat and ffmpeg, and the output is read back with ffprobe.
#include <gtest/gtest.h>

#include <cctype>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "convert/command_line.h"
#include "convert/intputrec.h"
#include "e2e/encoder_support.h"
#include "e2e/profile_job.h"
#include "fixtures/clips.h"
#include "profiles/profile_table.h"
#include "sources/toriginalinfo.h"

namespace fp {
namespace {

// The length of short_640x480.mp4, which is asserted as "00:00:03" before each conversion; every
// duration check allows 0.5 s either way, so 2.5 to 3.5 s passes.
constexpr double kSourceSeconds = 3.0;

// ffprobe's names. The MPEG-4 family shares one demuxer, so its files are
// told apart by their major brand ("M4V " is the iPod flavour, "MSNV" the
// PSP's). A disc profile names the size entry it selects.
struct TExpected {
  // Disc profiles appear twice, once for each standard; the table test at the end requires exactly
  // that count per profile.
  int profile;
  // It is passed to FileJob as the size choice, and it also ends the test name, so the two rows of
  // a disc profile get distinct names.
  const char* standard;   // a size entry chosen: "PAL" or "NTSC" for a disc profile, a
                          // small one for the slow encoders of today's formats; else ""
  const char* format;     // format_name
  const char* brand;      // major_brand, "" where there is none to check
  const char* video;      // codec_name of the video, "" for none
  const char* video_tag;  // codec_tag_string, "" where it says nothing
  const char* size;       // the frame size of the default choice
  const char* audio;      // codec_name of the audio
  // When this is false, only the container's duration check is skipped; the audio length summed
  // from packets is still checked.
  bool states_duration;   // RealAudio and SWF files carry no duration
};

// ffprobe reports this one name for MP4, QuickTime, 3GP and their kin, so the rows that use it
// tell them apart by brand.
constexpr const char* kMov = "mov,mp4,m4a,3gp,3g2,mj2";
// Matroska and WebM also share one name, and the rows that use it leave brand empty.
constexpr const char* kMkv = "matroska,webm";

// Each row becomes one test case. A profile number missing here must have no display name, or the
// coverage test fails.
const TExpected kExpected[] = {
    {1, "", "asf", "", "wmv2", "", "320x240", "wmav2", true},
    {2, "", "avi", "", "mpeg4", "DIVX", "640x480", "mp3", true},
    {3, "", "avi", "", "mpeg4", "XVID", "640x480", "mp3", true},
    {4, "", kMov, "isom", "mpeg4", "", "640x480", "aac", true},
    {5, "", kMov, "isom", "h264", "", "640x480", "aac", true},
    {6, "", "rm", "", "rv20", "", "640x480", "ac3", true},
    {7, "", "asf", "", "wmv2", "", "640x480", "wmav2", true},
    {8, "", kMov, "3gp4", "mpeg4", "", "176x144", "amr_nb", true},
    {9, "", kMov, "3g2a", "mpeg4", "", "176x144", "aac", true},
    {10, "", kMov, "qt  ", "h264", "", "640x480", "aac", true},
    {11, "", "flv", "", "flv1", "", "480x360", "mp3", true},
    {12, "", "swf", "", "flv1", "", "480x360", "mp3", false},
    {13, "", "rm", "", "rv20", "", "352x288", "ac3", true},
    {14, "", "asf", "", "wmv2", "", "1280x720", "wmav2", true},
    {15, "", "aac", "", "", "", "", "aac", true},
    {16, "", "ac3", "", "", "", "", "ac3", true},
    {17, "", "mp3", "", "", "", "", "mp3", true},
    {18, "", "ogg", "", "", "", "", "vorbis", true},
    {19, "", "rm", "", "", "", "", "ra_144", false},
    {20, "", "wav", "", "", "", "", "pcm_s16le", true},
    {21, "", "asf", "", "", "", "", "wmav2", true},
    {22, "", "aiff", "", "", "", "", "pcm_s16be", true},
    {23, "", kMov, "M4A ", "", "", "", "aac", true},
    {24, "", "mp3", "", "", "", "", "mp2", true},  // the MPEG audio demuxer reads layer 2 too
    {25, "", "au", "", "", "", "", "pcm_s16be", true},
    {27, "", kMov, "M4V ", "mpeg4", "", "320x240", "aac", true},
    {28, "", kMov, "M4V ", "h264", "", "320x240", "aac", true},
    {29, "", kMov, "M4V ", "mpeg4", "", "480x320", "aac", true},
    {30, "", kMov, "M4V ", "h264", "", "480x320", "aac", true},
    {31, "", kMov, "M4V ", "mpeg4", "", "640x480", "aac", true},
    {32, "", kMov, "M4V ", "h264", "", "640x480", "aac", true},
    {34, "", kMov, "M4V ", "mpeg4", "", "320x240", "aac", true},
    {35, "", kMov, "M4V ", "h264", "", "320x240", "aac", true},
    {36, "", kMov, "M4V ", "mpeg4", "", "480x320", "aac", true},
    {37, "", kMov, "M4V ", "h264", "", "480x320", "aac", true},
    {38, "", kMov, "M4V ", "mpeg4", "", "640x480", "aac", true},
    {39, "", kMov, "M4V ", "h264", "", "640x480", "aac", true},
    {41, "", kMov, "isom", "mpeg4", "", "320x240", "aac", true},
    {42, "", kMov, "isom", "h264", "", "320x240", "aac", true},
    {43, "", kMov, "isom", "mpeg4", "", "640x480", "aac", true},
    {44, "", kMov, "isom", "h264", "", "640x480", "aac", true},
    {46, "", kMov, "M4V ", "mpeg4", "", "576x432", "aac", true},
    {47, "", kMov, "M4V ", "mpeg4", "", "704x396", "aac", true},
    {48, "", kMov, "M4V ", "mpeg4", "", "320x240", "aac", true},
    {49, "", kMov, "M4V ", "h264", "", "640x480", "aac", true},
    {50, "", kMov, "M4V ", "h264", "", "1280x720", "aac", true},
    {51, "", kMov, "M4V ", "h264", "", "320x240", "aac", true},
    {53, "", kMov, "isom", "mpeg4", "", "1280x720", "aac", true},
    {54, "", kMov, "isom", "mpeg4", "", "1280x720", "aac", true},
    {55, "", kMov, "isom", "mpeg4", "", "720x480", "aac", true},
    {56, "", kMov, "MSNV", "mpeg4", "", "320x240", "aac", true},
    {57, "", kMov, "MSNV", "h264", "", "480x272", "aac", true},
    {58, "", kMov, "MSNV", "mpeg4", "", "720x480", "aac", true},
    {60, "", "asf", "", "wmv2", "", "640x480", "wmav2", true},
    {61, "", "asf", "", "wmv2", "", "1280x720", "wmav2", true},
    {62, "", kMov, "isom", "h264", "", "640x480", "aac", true},
    {63, "", kMov, "isom", "h264", "", "1280x720", "aac", true},
    {64, "", kMov, "isom", "mpeg4", "", "640x480", "aac", true},
    {65, "", kMov, "isom", "mpeg4", "", "1280x720", "aac", true},
    {66, "", "mpeg", "", "mpeg2video", "", "1280x720", "ac3", true},
    {68, "", kMov, "3gp4", "h263", "", "352x288", "amr_nb", true},
    {69, "", kMov, "3g2a", "mpeg4", "", "176x144", "aac", true},
    {70, "", kMov, "3gp4", "mpeg4", "", "320x240", "amr_nb", true},
    {71, "", "amr", "", "", "", "", "amr_nb", true},
    {72, "", "avi", "", "mpeg4", "XVID", "320x240", "mp3", true},
    {73, "", kMov, "isom", "mpeg4", "", "320x240", "aac", true},
    {75, "", "asf", "", "wmv2", "", "320x240", "wmav2", true},
    {76, "", "asf", "", "wmv2", "", "320x240", "wmav2", true},
    {77, "", "asf", "", "wmv2", "", "240x180", "wmav2", true},
    {78, "", "asf", "", "wmv2", "", "320x240", "wmav2", true},
    {79, "", "asf", "", "wmv2", "", "640x480", "wmav2", true},
    {80, "", "asf", "", "", "", "", "wmav2", true},
    {81, "", "asf", "", "wmv2", "", "320x240", "wmav2", true},
    {83, "", "avi", "", "mpeg4", "XVID", "480x272", "mp3", true},
    {84, "", "avi", "", "mpeg4", "XVID", "640x480", "mp3", true},
    {85, "", "avi", "", "mpeg4", "DIVX", "640x480", "mp3", true},
    {86, "", kMov, "isom", "h264", "", "320x240", "aac", true},
    {87, "", kMov, "isom", "mpeg4", "", "320x240", "aac", true},
    {88, "", "asf", "", "wmv2", "", "320x240", "wmav2", true},
    {89, "", "avi", "", "mpeg4", "XVID", "320x240", "mp3", true},
    {91, "", "avi", "", "mpeg4", "XVID", "1920x1080", "ac3", true},
    {92, "", kMov, "isom", "mpeg4", "", "1920x1080", "aac", true},
    {93, "", kMov, "isom", "h264", "", "1920x1080", "aac", true},
    {94, "", kMov, "qt  ", "h264", "", "1920x1080", "aac", true},
    {95, "", "mpegts", "", "mpeg2video", "", "1920x1080", "ac3", true},
    {96, "", "mpeg", "", "mpeg2video", "", "1920x1080", "ac3", true},
    {97, "", "asf", "", "wmv2", "", "1920x1080", "wmav2", true},
    {99, "", "flv", "", "flv1", "", "480x360", "mp3", true},
    {100, "", "swf", "", "flv1", "", "480x360", "mp3", false},
    {102, "", "avi", "", "h264", "H264", "640x480", "mp3", true},
    {103, "", "avi", "", "mpeg4", "DIVX", "640x480", "mp3", true},
    {104, "", "avi", "", "mpeg4", "XVID", "640x480", "mp3", true},
    {105, "", "avi", "", "mpeg4", "", "640x480", "mp3", true},
    {106, "", "avi", "", "msmpeg4v3", "", "640x480", "mp3", true},
    {107, "", "avi", "", "mpeg1video", "", "640x480", "mp3", true},
    {108, "", "avi", "", "wmv2", "", "640x480", "mp3", true},
    {110, "", "mpeg", "", "mpeg1video", "", "640x480", "mp3", true},
    {111, "", "mpeg", "", "mpeg2video", "", "640x480", "ac3", true},
    {112, "PAL", "mpeg", "", "mpeg1video", "", "352x288", "mp2", true},
    {112, "NTSC", "mpeg", "", "mpeg1video", "", "352x240", "mp2", true},
    {113, "PAL", "mpeg", "", "mpeg2video", "", "480x576", "mp2", true},
    {113, "NTSC", "mpeg", "", "mpeg2video", "", "480x480", "mp2", true},
    {114, "PAL", "mpeg", "", "mpeg2video", "", "720x576", "ac3", true},
    {114, "NTSC", "mpeg", "", "mpeg2video", "", "720x480", "ac3", true},
    {115, "", "mpeg", "", "mpeg2video", "", "1280x720", "ac3", true},
    {116, "", "mpegts", "", "mpeg2video", "", "1280x720", "ac3", true},
    {118, "", kMov, "isom", "mpeg4", "", "640x480", "aac", true},
    {119, "", kMov, "isom", "mpeg4", "", "640x480", "aac", true},
    {120, "", kMov, "isom", "mpeg4", "", "640x480", "aac", true},
    {121, "", kMov, "isom", "h264", "", "640x480", "aac", true},
    {122, "", kMov, "isom", "h264", "", "640x480", "aac", true},
    {123, "", kMov, "isom", "h264", "", "640x480", "aac", true},
    {125, "", kMkv, "", "h264", "", "640x480", "aac", true},
    {126, "", kMkv, "", "mpeg4", "", "640x480", "mp3", true},
    {127, "", kMkv, "", "mpeg4", "", "640x480", "mp3", true},
    {128, "", kMkv, "", "mpeg4", "", "640x480", "aac", true},
    {129, "", kMkv, "", "msmpeg4v3", "", "640x480", "mp3", true},
    {130, "", kMkv, "", "mpeg2video", "", "640x480", "ac3", true},
    {131, "", kMkv, "", "wmv2", "", "640x480", "wmav2", true},
    // Today's formats, at their smallest size: AV1 and H.265 are slow.
    {133, "426x240", kMov, "isom", "hevc", "hvc1", "426x240", "aac", true},
    {134, "426x240", kMkv, "", "hevc", "", "426x240", "aac", true},
    {135, "426x240", kMov, "isom", "av1", "av01", "426x240", "aac", true},
    {136, "426x240", kMkv, "", "av1", "", "426x240", "opus", true},
    {137, "426x240", kMkv, "", "vp9", "", "426x240", "opus", true},
    {138, "426x240", kMkv, "", "av1", "", "426x240", "opus", true},
    {139, "426x240", kMkv, "", "h264", "", "426x240", "aac", true},
    {140, "", "ogg", "", "", "", "", "opus", true},
    {141, "", "flac", "", "", "", "", "flac", true},
    {143, "426x240", kMov, "isom", "h264", "avc1", "426x240", "aac", true},
    // Phones and video sites, at their smallest size.
    {144, "640x360", kMov, "isom", "h264", "avc1", "640x360", "aac", true},
    {145, "1280x720(720p)", kMov, "isom", "h264", "avc1", "1280x720", "aac", true},
    {147, "1280x720(720p)", kMov, "isom", "h264", "avc1", "1280x720", "aac", true},
    {148, "2560x1440(1440p)", kMov, "isom", "h264", "avc1", "2560x1440", "aac", true},
    {149, "720x1280", kMov, "isom", "h264", "avc1", "720x1280", "aac", true},
};

// gtest finds this overload by argument lookup and uses it to print a parameter in failure
// messages, e.g. "profile 112 PAL", or "profile 5" where the standard is empty.
void PrintTo(const TExpected& e, std::ostream* os) {
  *os << "profile " << e.profile << (*e.standard ? " " : "") << e.standard;
}

// Makes the suffix gtest appends to each parameterised test's name; the suffix must be unique and
// hold only letters, digits and underscores.
std::string CaseName(const ::testing::TestParamInfo<TExpected>& info) {
  // Sixteen bytes hold "P", the digits of any profile in the table and the terminator; snprintf
  // would truncate rather than overrun.
  char name[16];
  // The number is padded to three digits, so profile 5 gives "P005" and profile 112 gives "P112".
  std::snprintf(name, sizeof name, "P%03d", info.param.profile);
  // A row with a standard gets it after an underscore, e.g. "P112_PAL"; a row without one stays
  // "P005".
  std::string test = name + std::string(*info.param.standard ? "_" : "") + info.param.standard;
  // "1280x720(720p)" names a test as "1280x720_720p_".
  for (char& c : test)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  // For example, profile 145 with "1280x720(720p)" gives "P145_1280x720_720p_".
  return test;
}

// Seconds of audio the file holds: its packets' durations added up, which
// also works where the container's timestamps do not.
double AudioSeconds(const std::string& path) {
  // Lists the duration of each packet of the first audio stream, one per line; csv=p=0 drops the
  // section name from each line, and "file:" makes ffprobe read the path as a local file.
  e2e::TRunResult r = e2e::Run({"ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries",
                                "packet=duration_time", "-of", "csv=p=0", "file:" + path});
  // With no audio stream the output is empty, the total stays 0, and the nearness check in the
  // test fails.
  double total = 0;
  std::istringstream lines(r.out);
  // atof gives 0 for a line that is not a number, so such a line adds nothing to the total.
  for (std::string line; std::getline(lines, line);) total += std::atof(line.c_str());
  return total;
}

// The fixture holds no state; each test gets its TExpected row from GetParam.
class ProfileConversionTest : public ::testing::TestWithParam<TExpected> {};

TEST_P(ProfileConversionTest, ConvertsIntoWhatItsNamePromises) {
  const TExpected& expected = GetParam();
  // The source comes from the program's own probe, so the job sees the same source record that
  // file mode would build.
  const Toriginalinfo source = e2e::ProbedSource(fixtures::Clip("short_640x480.mp4"));
  // These guards stop a changed fixture from showing up as failures in every profile's size or
  // duration checks.
  ASSERT_EQ(source.frame_size, "640x480");
  ASSERT_EQ(source.duration, "00:00:03");

  e2e::TScratchDir dir;
  // The output is named "short" plus the extension taken from the profile's display name, as the
  // program names it.
  const std::string extension = ProfileExtension(ProfileDisplayName(expected.profile));
  // Only the size choice is set; video and audio are left to the profile's defaults.
  const intputrec job =
      e2e::FileJob(expected.profile, {expected.standard}, source, dir / ("short" + extension));
  // The run is given 300 as its time limit, which covers the slow encoders of AV1 and H.265.
  const e2e::TRunResult run = e2e::Run(JobArguments(job), {}, 300);
  // On failure, the message shows the full command line and what the run printed.
  ASSERT_EQ(run.status, 0) << JobCommandLine(job) << "\n" << run.out;

  // Tags from the format section come back under a "TAG:" prefix, which is why the brand is read
  // as "TAG:major_brand".
  auto format = e2e::Ffprobe(job.output, "", "format=format_name,duration:format_tags=major_brand");
  auto video = e2e::Ffprobe(job.output, "v", "stream=codec_name,codec_tag_string,width,height");
  auto audio = e2e::Ffprobe(job.output, "a", "stream=codec_name");
  SCOPED_TRACE(JobCommandLine(job));

  EXPECT_EQ(format["format_name"], expected.format);
  // Rows with an empty brand, such as AVI or Matroska, skip this check.
  if (*expected.brand) {
    EXPECT_EQ(format["TAG:major_brand"], expected.brand);
  }
  if (*expected.video) {
    EXPECT_EQ(video["codec_name"], expected.video);
    // The size is rebuilt as "WxH" so that it compares with the table's form, e.g. "640x480".
    EXPECT_EQ(video["width"] + "x" + video["height"], expected.size);
    if (*expected.video_tag) {
      EXPECT_EQ(video["codec_tag_string"], expected.video_tag);
    }
  } else {
    // The key is counted rather than indexed: with no video stream ffprobe prints no codec_name at
    // all, and indexing would only add an empty entry.
    EXPECT_EQ(video.count("codec_name"), 0u) << "an audio profile wrote video";
  }
  // Every row names an audio codec, so this check runs for video profiles and audio profiles
  // alike.
  EXPECT_EQ(audio["codec_name"], expected.audio);

  if (expected.states_duration) {
    EXPECT_NEAR(std::atof(format["duration"].c_str()), kSourceSeconds, 0.5);
  }
  // The audio length is checked for every row, including the RealAudio and SWF rows whose
  // containers state no duration.
  EXPECT_NEAR(AudioSeconds(job.output), kSourceSeconds, 0.5);
}

// CaseName turns each row into a readable name, e.g.
// EveryProfile/ProfileConversionTest.ConvertsIntoWhatItsNamePromises/P112_PAL.
INSTANTIATE_TEST_SUITE_P(EveryProfile, ProfileConversionTest, ::testing::ValuesIn(kExpected),
                         CaseName);

// Under a comma locale the aspect ratio carries a decimal comma.
TEST(ProfileConversionLocale, AJobWithDecimalCommasConverts) {
  const Toriginalinfo source = e2e::ProbedSource(fixtures::Clip("short_640x480.mp4"));
  e2e::TScratchDir dir;
  // The Xvid AVI row for profile 104 is looked up in the table, so the test fails if that row is
  // ever dropped.
  const TExpected* xvid = nullptr;
  for (const TExpected& expected : kExpected)
    if (expected.profile == 104) xvid = &expected;
  ASSERT_TRUE(xvid);
  // The last argument becomes the options' decimal point, so the aspect ratio is written with a
  // comma, as it is under such a locale.
  const intputrec job = e2e::FileJob(xvid->profile, {}, source, dir / "comma.avi", ',');
  // Without a comma in the aspect option, the run below would not test the comma case at all.
  ASSERT_NE(job.aspect_opt.find(','), std::string::npos) << job.aspect_opt;
  const e2e::TRunResult run = e2e::Run(JobArguments(job), {}, 300);
  EXPECT_EQ(run.status, 0) << JobCommandLine(job) << "\n" << run.out;
  // The scratch folder must hold only the output, with no other file left by the run.
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"comma.avi"});
}

// The table covers each profile with a display name, the disc ones in both
// standards, and nothing else.
TEST(ProfileConversionTable, CoversEveryNamedProfile) {
  // A multiset keeps duplicates, so a disc profile's two rows count as 2 and an accidental repeat
  // of any row is caught.
  std::multiset<int> covered;
  for (const TExpected& e : kExpected) covered.insert(e.profile);
  for (int n = kFirstProfile; n <= kLastProfile; ++n) {
    // For example, profile 112 is a disc profile, so it wants 2 rows; a number with no display
    // name wants 0; any other profile wants 1.
    const size_t wanted = ProfileDisplayName(n) == nullptr ? 0 : IsDiscProfile(n) ? 2 : 1;
    EXPECT_EQ(covered.count(n), wanted) << "profile " << n;
  }
}

}  // namespace
}  // namespace fp
