// register.dat converting titles and chapters of a generated DVD folder from
// their DVD source addresses: sector ranges, the chosen audio stream, the
// burnt-in sub-picture, and addresses it must refuse.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "encoder_support.h"
#include "fixtures/dvd_fixture.h"
#include "fixtures/fixtures.h"
#include "ifoinfo/ifoinfo.h"

namespace fp::e2e {
namespace {

// Every helper and test reads the one generated folder named "two_sets"; Title and Address both
// default to this root.
std::string Root() {
  return fixtures::DvdFolder("two_sets");
}

struct TCell {
  int32_t first, last;
  int seconds;
};

// A title as the disc's listing gives it.
struct TTitle {
  int title_set;
  int seconds;
  std::vector<TCell> cells;
};

TTitle Title(int chain) {
  // Opens the disc's VIDEO_TS.IFO and asks about program chain chain, counting chains from 0, so
  // chain 0 is title 1 and chain 2 is title 3.
  int32_t h = ifoinfo::ifoOpen((Root() + "/VIDEO_TS/VIDEO_TS.IFO").c_str(), 0);
  TTitle t;
  uint8_t time[4];
  int n = ifoinfo::ifoGetPGCIInfo(h, chain, time);
  // The first three bytes of the chain's time are used as plain hours, minutes and seconds; for
  // example 0, 1, 5 gives 65 s.
  t.seconds = time[0] * 3600 + time[1] * 60 + time[2];
  // The chain info call returned the cell count n, so this buffer holds exactly n fixed-size
  // records for ifoGetPGCICells to fill.
  std::vector<uint8_t> records(n * ifoinfo::kIfoCellRecordSize);
  ifoinfo::ifoGetPGCICells(h, chain, records.data());
  for (int j = 0; j < n; ++j) {
    const uint8_t* r = records.data() + j * ifoinfo::kIfoCellRecordSize;
    // Each record gives the cell's first and last sector as little-endian 32-bit values in bytes
    // 0–3 and 4–7, and its length as hours, minutes and seconds in bytes 13, 14 and 15.
    t.cells.push_back({r[0] | r[1] << 8 | r[2] << 16 | r[3] << 24,
                       r[4] | r[5] << 8 | r[6] << 16 | r[7] << 24,
                       r[13] * 3600 + r[14] * 60 + r[15]});
  }
  // Characters 5 and 6 of the title set's .ifo name, as the program takes them.
  std::string ifo = ifoinfo::ifoGetPGCIFile(h, chain);
  // Takes the two characters that start five past the last '/' of the returned path; stoi reads
  // their leading digits and throws if there are none.
  t.title_set = std::stoi(ifo.substr(ifo.rfind('/') + 5, 2));
  return t;
}

std::string Address(int title_set, int32_t first, int32_t last, const std::string& audio,
                    const std::string& sub, const std::string& root = Root()) {
  return "vts://0" + std::to_string(title_set) + "*" + std::to_string(first) + "*" +
         std::to_string(last) + "*" + audio + "*" + sub + "*/" + root;
}

// Formats seconds as HH:MM:SS for -t; for example 3725 gives "01:02:05" (3725/3600 = 1, 125/60 =
// 2, 3725%60 = 5).
std::string TimeText(int seconds) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds % 3600 / 60,
                seconds % 60);
  return text;
}

// A small, quick output that keeps the picture's proportions.
const std::vector<std::string> kQuick = {"-vcodec", "mpeg4",   "-qscale", "2",
                                         "-s",      "360x288", "-acodec", "aac"};

// Options in more follow kQuick's and can restate them, as the sub-picture tests do with a
// full-size -s.
std::vector<std::string> Options(const std::string& limit, std::vector<std::string> more = {}) {
  std::vector<std::string> options = kQuick;
  options.insert(options.end(), more.begin(), more.end());
  // The -t limit always comes last.
  options.insert(options.end(), {"-t", limit});
  return options;
}

// Progress as for files: "time=" before "bitrate=", never going back.
void ExpectProgress(const std::string& out, double duration) {
  // Starting below zero lets a first reading of 0 pass the never-going-back check.
  double last = -1;
  int lines = 0;
  for (const std::string& piece : CrPieces(out)) {
    size_t time = piece.find("time=");
    if (time == std::string::npos) continue;
    // A piece that lacks "bitrate=" also passes, since find then returns npos.
    EXPECT_LT(time, piece.find("bitrate=")) << piece;
    // atof reads the number right after "time=" and stops at the first character it cannot parse.
    double t = std::atof(piece.c_str() + time + 5);
    EXPECT_GE(t, last) << piece;
    last = t;
    ++lines;
  }
  EXPECT_GT(lines, 0) << out;
  EXPECT_NEAR(last, duration, 0.5);
}

// Mean absolute difference of two frames inside the subtitle's box, or
// outside it.
double Difference(const std::string& a, const std::string& b, bool inside_box) {
  // Each frame must be one byte per pixel at 720x576; any other size returns -1, which fails the
  // callers' "greater than 40" check.
  if (a.size() != 720u * 576u || b.size() != a.size()) return -1;
  const fixtures::TBox& box = fixtures::kSubtitleBox;
  double sum = 0;
  long count = 0;
  for (int y = 0; y < 576; ++y) {
    for (int x = 0; x < 720; ++x) {
      // Leave the box's edges out: scaling blurs them.
      bool in = x >= box.x + 8 && x < box.x + box.width - 8 && y >= box.y + 8 &&
                y < box.y + box.height - 8;
      // Pixels within 8 of the box edge, on either side, are counted as neither inside nor
      // outside.
      bool out = x < box.x - 8 || x >= box.x + box.width + 8 || y < box.y - 8 ||
                 y >= box.y + box.height + 8;
      if (inside_box ? !in : !out) continue;
      size_t i = static_cast<size_t>(y) * 720 + x;
      sum += std::abs(static_cast<unsigned char>(a[i]) - static_cast<unsigned char>(b[i]));
      ++count;
    }
  }
  // The result is the mean over the counted pixels only, so the inside and outside areas can be
  // compared whatever their sizes.
  return sum / count;
}

struct TRangeCase {
  const char* name;
  int chain;
  int cell;  // -1: the whole title
};

void PrintTo(const TRangeCase& c, std::ostream* os) {
  *os << c.name;
}

class EncoderDvdRange : public ::testing::TestWithParam<TRangeCase> {};

// The duration comes from the sectors read and -t: a title's output lasts as
// its chain, a chapter's as its cell.
TEST_P(EncoderDvdRange, LastsAsLongAsTheListingSays) {
  const TRangeCase& c = GetParam();
  TTitle title = Title(c.chain);
  ASSERT_GT(title.cells.size(), 1u);
  // For the whole title, the range runs from the first cell's first sector to the last cell's last
  // sector and takes the chain's own length. For a chapter, the range is that single cell.
  TCell range = c.cell < 0
                    ? TCell{title.cells.front().first, title.cells.back().last, title.seconds}
                    : title.cells[c.cell];
  TScratchDir dir;
  std::string output = dir / "out.mkv";
  TRunResult r = Convert(Address(title.title_set, range.first, range.last, "0x80", "0"),
                         Options(TimeText(range.seconds)), output);
  SCOPED_TRACE(r.out);
  ASSERT_EQ(r.status, 0);
  EXPECT_NEAR(Duration(output), range.seconds, 0.5);
  ExpectProgress(r.out, range.seconds);
  // Only the output is left in the folder: no temporary file survives a successful run.
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"out.mkv"});
}

// Cell 1 is the second cell of its chain. The name lambda turns each case's name into its test
// name.
INSTANTIATE_TEST_SUITE_P(Titles, EncoderDvdRange,
                         ::testing::Values(TRangeCase{"title_1", 0, -1},
                                           TRangeCase{"title_1_chapter_2", 0, 1},
                                           TRangeCase{"title_3_in_title_set_2", 2, -1},
                                           TRangeCase{"title_3_chapter_2", 2, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// Under a shorter -t ffmpeg stops reading the pipe early; that is no error.
TEST(EncoderDvd, ShorterLimitEndsEarly) {
  TTitle title = Title(0);
  TScratchDir dir;
  std::string output = dir / "out.mkv";
  // The title set is fixed at 1 here because chain 0 is the first title, and -t 2 s is shorter
  // than the title.
  TRunResult r =
      Convert(Address(1, title.cells.front().first, title.cells.back().last, "0x80", "0"),
              Options("00:00:02"), output);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NEAR(Duration(output), 2, 0.5);
}

struct TAudioCase {
  const char* name;
  const char* id;
  const char* channels;  // "" for no audio stream
};

void PrintTo(const TAudioCase& c, std::ostream* os) {
  *os << c.name;
}

class EncoderDvdAudio : public ::testing::TestWithParam<TAudioCase> {};

// The fixture's AC3 stream is stereo, its MPEG stream mono.
TEST_P(EncoderDvdAudio, ConvertsTheStreamWithTheAddressesId) {
  const TAudioCase& c = GetParam();
  TCell chapter = Title(0).cells[0];
  TScratchDir dir;
  std::string output = dir / "out.mkv";
  TRunResult r = Convert(Address(1, chapter.first, chapter.last, c.id, "0"),
                         Options(TimeText(chapter.seconds)), output);
  ASSERT_EQ(r.status, 0) << r.out;
  auto audio = Ffprobe(output, "a", "stream=channels");
  // An empty channels string means the ffprobe result must have no "channels" key at all.
  if (*c.channels) {
    EXPECT_EQ(audio["channels"], c.channels);
  } else {
    EXPECT_EQ(audio.count("channels"), 0u);
  }
  // The width of 360 comes from kQuick's -s, which shows the video was still converted whichever
  // audio was chosen.
  EXPECT_EQ(Ffprobe(output, "v", "stream=width")["width"], "360");
}

INSTANTIATE_TEST_SUITE_P(Streams, EncoderDvdAudio,
                         ::testing::Values(TAudioCase{"ac3", "0x80", "2"},
                                           TAudioCase{"mpeg", "0xC0", "1"},
                                           TAudioCase{"mpeg_lower_case", "0xc0", "1"},
                                           TAudioCase{"none", "0", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// The subtitle shows from 1 s to 5 s of title 1; only the first chapter
// holds its start.
TEST(EncoderDvd, BurnsInTheSubPicture) {
  TCell chapter = Title(0).cells[0];
  TScratchDir dir;
  // Matroska would keep it as a stream of its own.
  std::string with = dir / "with.mp4", without = dir / "without.mp4";
  std::string limit = TimeText(chapter.seconds);
  TRunResult a = Convert(Address(1, chapter.first, chapter.last, "0x80", "0x20"),
                         Options(limit, {"-s", "720x576"}), with);
  ASSERT_EQ(a.status, 0) << a.out;
  TRunResult b = Convert(Address(1, chapter.first, chapter.last, "0x80", "0"),
                         Options(limit, {"-s", "720x576"}), without);
  ASSERT_EQ(b.status, 0) << b.out;
  // Both frames are taken at 2 s, which falls inside the subtitle's 1 s to 5 s span, so only the
  // sub-picture can make them differ.
  std::string burnt = Frame(with, 2.0), plain = Frame(without, 2.0);
  EXPECT_GT(Difference(burnt, plain, true), 40) << "the box is drawn";
  EXPECT_LT(Difference(burnt, plain, false), 3) << "and nothing else changes";
  // In the disc's own colour: white.
  double sum = 0;
  const fixtures::TBox& box = fixtures::kSubtitleBox;
  for (int y = box.y + 8; y < box.y + box.height - 8; ++y)
    for (int x = box.x + 8; x < box.x + box.width - 8; ++x)
      sum += static_cast<unsigned char>(burnt[static_cast<size_t>(y) * 720 + x]);
  // The divisor equals the number of pixels the loop added, because the box shrinks by 8 on each
  // side.
  EXPECT_GT(sum / ((box.width - 16) * (box.height - 16)), 200);
}

TEST(EncoderDvd, SubPictureNotInTheRangeConvertsWithoutIt) {
  TCell chapter = Title(0).cells[1];
  TScratchDir dir;
  std::string asked = dir / "asked.mkv", plain = dir / "plain.mkv";
  std::string limit = TimeText(chapter.seconds);
  TRunResult a = Convert(Address(1, chapter.first, chapter.last, "0x80", "0x20"),
                         Options(limit, {"-s", "720x576"}), asked);
  ASSERT_EQ(a.status, 0) << a.out;
  // The run still succeeds but reports that the sub-picture is not in the range, naming the
  // range's first sector.
  EXPECT_NE(a.out.find("0x20 is not in sectors " + std::to_string(chapter.first)),
            std::string::npos)
      << a.out;
  TRunResult b = Convert(Address(1, chapter.first, chapter.last, "0x80", "0"),
                         Options(limit, {"-s", "720x576"}), plain);
  ASSERT_EQ(b.status, 0) << b.out;
  // A mean difference under 1 inside the box means nothing was drawn there.
  EXPECT_LT(Difference(Frame(asked, 1.0), Frame(plain, 1.0), true), 1);
}

// A 3GP with AMR-NB audio takes two ffmpegs, both reading the one stream.
TEST(EncoderDvd, AmrNbThreeGpReadsTheStreamTwice) {
  TCell chapter = Title(0).cells[0];
  TScratchDir dir;
  std::string output = dir / "phone.3gp";
  TRunResult r =
      Convert(Address(1, chapter.first, chapter.last, "0xC0", "0x20"),
              {"-vcodec", "mpeg4", "-s", "176x144", "-t", TimeText(chapter.seconds)}, output);
  ASSERT_EQ(r.status, 0) << r.out;
  // The checks on codec, width and length show that both passes over the stream produced their
  // part of the file.
  EXPECT_EQ(Ffprobe(output, "a", "stream=codec_name")["codec_name"], "amr_nb");
  EXPECT_EQ(Ffprobe(output, "v", "stream=width")["width"], "176");
  EXPECT_NEAR(Duration(output), chapter.seconds, 0.5);
}

struct TBadCase {
  const char* name;
  std::string address;
  int status;
  const char* says;
};

void PrintTo(const TBadCase& c, std::ostream* os) {
  *os << c.name;
}

std::vector<TBadCase> BadCases() {
  // The root is read once, and every case that needs it reuses it.
  std::string root = Root();
  // The address the program made from VIDEO_TS.IFO before the listing gave
  // each title its own title set's .ifo.
  return {
      {"missing_fields", "vts://01*0*100*0x80*/" + root, 2, "too few fields"},
      {"letter_in_sector", "vts://01*0*1x0*0x80*0*/" + root, 2, "end sector \"1x0\""},
      {"end_before_start", "vts://01*100*10*0x80*0*/" + root, 2, "comes before"},
      {"missing_root", "vts://01*0*100*0x80*0*", 2, "no root folder"},
      {"empty_root", "vts://01*0*100*0x80*0*/", 2, "empty root folder"},
      {"title_set_of_video_ts", "vts://O_*0*100*0x80*0*/" + root, 2, "title set \"O_\""},
      {"root_that_does_not_exist", "vts://01*0*100*0x80*0*/" + root + "/nothing", 1,
       "no DVD folder"},
      {"sectors_past_the_end", "vts://01*0*999999*0x80*0*/" + root, 1, "past the end"},
      {"title_set_without_vobs", "vts://01*0*100*0x80*0*/" + fixtures::DvdFolder("ifo_only"), 1,
       "no title VOBs"},
  };
}

class EncoderDvdBadAddress : public ::testing::TestWithParam<TBadCase> {};

TEST_P(EncoderDvdBadAddress, ExitsWithOneClearLine) {
  const TBadCase& c = GetParam();
  TScratchDir dir;
  // Status 2 marks addresses whose form is wrong; status 1 marks those that parse but do not match
  // a disc on the drive.
  TRunResult r = Convert(c.address, kQuick, dir / "out.mkv");
  EXPECT_EQ(r.status, c.status);
  // rfind with a start position of 0 matches only at the very beginning, so the output must open
  // with the program's name.
  EXPECT_EQ(r.out.rfind("register.dat: ", 0), 0u) << r.out;
  EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
  // The first CRLF must be the last two characters, so the output is exactly one line.
  EXPECT_EQ(r.out.find("\r\n"), r.out.size() - 2) << "one line: " << r.out;
  // A refused address must leave nothing behind, not even a temporary file.
  EXPECT_EQ(dir.Names(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Addresses, EncoderDvdBadAddress, ::testing::ValuesIn(BadCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EncoderDvd, AChapterListThatIsNoneIsRefused) {
  TTitle title = Title(0);
  const std::string address =
      Address(1, title.cells.front().first, title.cells.back().last, "0x80", "0x20");
  // Each list is refused, whether it goes backwards, repeats a value, is not a number, has an
  // empty field, is negative, uses another separator or is written in exponent form.
  for (const char* list : {"3,1", "0,0", "a", "0,,3", "-1", "0,3;6", "1e3"}) {
    // A fresh folder for each list keeps the check for an empty folder independent of the other
    // lists.
    TScratchDir dir;
    TRunResult r = Convert(address, Options("00:00:09", {"-chapters", list}), dir / "out.mkv");
    EXPECT_EQ(r.status, 2) << list;
    EXPECT_NE(r.out.find("-chapters needs times in seconds"), std::string::npos) << r.out;
    EXPECT_EQ(dir.Names(), std::vector<std::string>{}) << list;
  }
}

// Stopping a DVD job: the writer and ffmpeg go, and so does the temporary file.
TEST(EncoderDvd, StopLeavesNothing) {
  TTitle title = Title(0);
  TScratchDir dir;
  // libx264 with the veryslow preset keeps the job running long enough to be stopped
  // mid-conversion.
  TProcess encoder({fixtures::EncoderPath(), "-y", "-i",
                    Address(1, title.cells.front().first, title.cells.back().last, "0x80", "0x20"),
                    "-vcodec", "libx264", "-preset", "veryslow", dir / "out.mp4"});
  ASSERT_TRUE(encoder.WaitForOutput("time=", 60)) << encoder.Output();
  // The signal goes to the encoder's pid alone; the group with that id is then checked for
  // processes left behind.
  pid_t group = encoder.pid();
  kill(group, SIGTERM);
  TRunResult r = encoder.Wait(20);
  // 143 is 128 plus SIGTERM's number, 15.
  EXPECT_EQ(r.status, 143);
  // The writer and ffmpeg must be gone as well as the encoder.
  EXPECT_EQ(LiveProcessesInGroup(group), std::vector<pid_t>{});
  EXPECT_EQ(dir.Names(), std::vector<std::string>{});
}

}  // namespace
}  // namespace fp::e2e
