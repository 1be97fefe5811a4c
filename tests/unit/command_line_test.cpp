#include "convert/command_line.h"

#include <gtest/gtest.h>

#include "platform/muldiv.h"

namespace fp {
namespace {

TEST(QuoteIfSpaced, QuotesOnlyWhenASpaceIsThere) {
  EXPECT_EQ(QuoteIfSpaced("/a/b c.avi"), "\"/a/b c.avi\"");
  EXPECT_EQ(QuoteIfSpaced("/a/b*c&d;e.avi"), "/a/b*c&d;e.avi");
  EXPECT_EQ(QuoteIfSpaced(""), "");
}

intputrec FileJob() {
  intputrec job;
  job.encoder_path = "/opt/tools/register.dat";
  job.work_dir = "/opt/tools/";
  job.input = "/videos/trip.avi";
  job.output = "/out/trip.mpg";
  job.channels_opt = " -ac 2";
  job.format_opt = " -target pal-vcd ";
  return job;
}

TEST(JobCommandLine, FileJobOfAVideoCd) {
  EXPECT_EQ(JobCommandLine(FileJob()),
            "/opt/tools/register.dat -y  -i /videos/trip.avi -ac 2  -target pal-vcd  "
            "/out/trip.mpg");
}

TEST(JobCommandLine, DvdItem) {
  intputrec job = FileJob();
  job.input = "vts://01*0*284311*0*0*/media/cdrom";
  job.output = "/out/Title_01.mpg";
  job.limit_opt = " -t 01:02:05";
  job.format_opt = " -target ntsc-vcd ";
  EXPECT_EQ(JobCommandLine(job),
            "/opt/tools/register.dat -y  -i vts://01*0*284311*0*0*/media/cdrom -ac 2 -t 01:02:05  "
            "-target ntsc-vcd  /out/Title_01.mpg");
}

TEST(JobCommandLine, AllFieldsInTheirOrderAndQuotedPaths) {
  intputrec job;
  job.encoder_path = "/my tools/register.dat";
  job.input = "/in/a b.mp4";
  job.output = "/out/a b.avi";
  job.video_opt = " -r 25 -b 799000";
  job.audio_bitrate_opt = " -ab 128000";
  job.channels_opt = " -ac 2";
  job.aspect_opt = " -aspect 1.3333";
  job.size_opt = " -s 320x240";
  job.audio_rate_opt = " -ar 44100 ";
  job.format_opt = " -vcodec libxvid -f avi";
  EXPECT_EQ(JobCommandLine(job),
            "\"/my tools/register.dat\" -y  -i \"/in/a b.mp4\" -r 25 -b 799000 -ab 128000 -ac 2"
            " -aspect 1.3333 -s 320x240  -ar 44100  -vcodec libxvid -f avi \"/out/a b.avi\"");
  EXPECT_EQ(JobArguments(job), (std::vector<std::string>{"/my tools/register.dat",
                                                         "-y",
                                                         "-i",
                                                         "/in/a b.mp4",
                                                         "-r",
                                                         "25",
                                                         "-b",
                                                         "799000",
                                                         "-ab",
                                                         "128000",
                                                         "-ac",
                                                         "2",
                                                         "-aspect",
                                                         "1.3333",
                                                         "-s",
                                                         "320x240",
                                                         "-ar",
                                                         "44100",
                                                         "-vcodec",
                                                         "libxvid",
                                                         "-f",
                                                         "avi",
                                                         "/out/a b.avi"}));
}

TEST(JobArguments, PathsStayWholeWhateverTheyHold) {
  intputrec job = FileJob();
  job.input = "/in/\"quoted\" *star* ünï -x.mp4";
  job.output = "-dash out.mpg";
  const auto args = JobArguments(job);
  EXPECT_EQ(args[3], job.input);
  EXPECT_EQ(args.back(), job.output);
  EXPECT_EQ(args.size(), 9u);  // path, -y, -i, input, -ac 2, -target pal-vcd, output
}

TEST(ProbeCommandLine, IsTheEncoderAndTheInput) {
  EXPECT_EQ(ProbeCommandLine("/t/register.dat", "/v/a b.mkv"), "/t/register.dat -i \"/v/a b.mkv\"");
  EXPECT_EQ(ProbeArguments("/t/register.dat", "/v/a b.mkv"),
            (std::vector<std::string>{"/t/register.dat", "-i", "/v/a b.mkv"}));
}

TEST(MulDiv, RoundsHalfAwayFromZeroAndRefusesZero) {
  const struct {
    int a, b, c, result;
  } cases[] = {
      {123, 10000, 600, 2050}, {1, 10000, 3, 3333},
      {2, 10000, 3, 6667},     {1, 1, 2, 1},
      {-1, 1, 2, -1},          {5, 10000, 0, -1},
      {0, 10000, 0, -1},       {600, 10000, 600, 10000},
      {-3, 10000, 7, -4286},   {3, 10000, -7, -4286},
      {2000000000, 2, 1, -1},  {100000, 10000, 7, 142857143},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.result) << c.a << "*" << c.b << "/" << c.c;
}

}  // namespace
}  // namespace fp

#include "platform/numbers.h"

namespace fp {
namespace {

TEST(ParseInteger, WholeDecimalTextsOnly) {
  const struct {
    const char* text;
    std::optional<long long> value;
  } cases[] = {
      {"0", 0},
      {"+12", 12},
      {"-7", -7},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"++1", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"1.5", std::nullopt},
      {"0x10", std::nullopt},
      {"99999999999999999999", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseInteger(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace fp
