// A DVD title or chapter converted alone starts and ends on its own
// pictures, with its own sound beside them from the first picture to the
// last, although the disc's sound runs a quarter second ahead of its
// pictures (each chapter's first sectors carry the end of the chapter
// before's sound, and its own last sound lies among the next chapter's).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "encoder_support.h"
#include "fixtures/dvd_fixture.h"
#include "fixtures/fixtures.h"
#include "ifoinfo/ifoinfo.h"

namespace fp::e2e {
namespace {

struct TCell {
  int32_t first, last;
  double seconds;  // to the picture, as the listing reads it
};

int32_t Int32At(const uint8_t* r) {
  return r[0] | r[1] << 8 | r[2] << 16 | r[3] << 24;
}

// A disc's time: hours, minutes, seconds and pictures counted at 25 or 30
// a second, NTSC's 30 shown at 29.97.
double Seconds(const uint8_t* time) {
  const int whole = time[0] * 3600 + time[1] * 60 + time[2];
  const int frames = time[3] & 0x3f;
  return (time[3] >> 6) == 3 ? (whole * 30.0 + frames) * 1001 / 30000 : whole + frames / 25.0;
}

// The cells of the disc's one title, and the title's own time.
std::vector<TCell> Cells(const std::string& root, double& title_seconds) {
  const int32_t h = ifoinfo::ifoOpen((root + "/VIDEO_TS/VIDEO_TS.IFO").c_str(), 0);
  uint8_t time[ifoinfo::kIfoTimeSize];
  const int n = ifoinfo::ifoGetPGCIInfo(h, 0, time);
  title_seconds = Seconds(time);
  std::vector<uint8_t> records(static_cast<size_t>(n) * ifoinfo::kIfoCellRecordSize);
  ifoinfo::ifoGetPGCICells(h, 0, records.data());
  std::vector<TCell> cells;
  for (int j = 0; j < n; ++j) {
    const uint8_t* r = records.data() + j * ifoinfo::kIfoCellRecordSize;
    cells.push_back({Int32At(r), Int32At(r + 4), Seconds(r + 13)});
  }
  return cells;
}

// The first and the end time of a stream's packets ("v:0", "a:0").
struct TSpan {
  double start = -1, end = -1;
  int packets = 0;
};

TSpan Span(const std::string& path, const std::string& stream) {
  const TRunResult r = Run({"ffprobe", "-v", "error", "-select_streams", stream, "-show_entries",
                            "packet=pts_time,duration_time", "-of", "csv=p=0", "file:" + path});
  TSpan span;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    const size_t comma = line.find(',');
    if (comma == std::string::npos) continue;
    const double pts = std::atof(line.c_str()), duration = std::atof(line.c_str() + comma + 1);
    if (span.packets++ == 0) span.start = pts;
    span.end = std::max(span.end, pts + duration);
  }
  return span;
}

int Pictures(const std::string& path) {
  const TRunResult r =
      Run({"ffprobe", "-v", "error", "-count_packets", "-select_streams", "v:0", "-show_entries",
           "stream=nb_read_packets", "-of", "csv=p=0", "file:" + path});
  return r.out.empty() ? -1 : std::atoi(r.out.c_str());
}

// Which of the chapters' tones sounds from start for duration seconds.
int ToneAt(const std::string& path, double start, double duration) {
  const double hz = ToneHz(path, start, duration);
  if (hz < 0) return -1;
  int nearest = 0;
  for (int k = 1; k < 3; ++k)
    if (std::fabs(hz - fixtures::kChapterTones[k]) <
        std::fabs(hz - fixtures::kChapterTones[nearest]))
      nearest = k;
  return std::fabs(hz - fixtures::kChapterTones[nearest]) < 60 ? nearest : -1;
}

double Luma(uint32_t rgb) {
  return 0.299 * (rgb >> 16 & 0xff) + 0.587 * (rgb >> 8 & 0xff) + 0.114 * (rgb & 0xff);
}

// Which chapter's colour the picture at seconds shows.
int ColourAt(const std::string& path, double seconds) {
  const std::string frame = Frame(path, seconds);
  if (frame.empty()) return -1;
  double sum = 0;
  for (unsigned char c : frame) sum += c;
  const double mean = sum / frame.size();
  int nearest = 0;
  for (int k = 1; k < 3; ++k)
    if (std::fabs(mean - Luma(fixtures::kChapterColours[k])) <
        std::fabs(mean - Luma(fixtures::kChapterColours[nearest])))
      nearest = k;
  return nearest;
}

struct TCase {
  const char* name;
  const char* disc;
  int chapter;  // 0-based; -1: the whole title
};

void PrintTo(const TCase& c, std::ostream* os) {
  *os << c.name;
}

class DvdTiming : public ::testing::TestWithParam<TCase> {};

TEST_P(DvdTiming, StartsAndEndsOnItsOwnPicturesAndSound) {
  const TCase& c = GetParam();
  const bool ntsc = std::string(c.disc) == "ntsc_chapters";
  const double picture = ntsc ? 1001.0 / 30000 : 1.0 / 25;
  const int chapter_pictures =
      ntsc ? fixtures::kNtscChapterPictures : fixtures::kPalChapterPictures;
  const std::string root = fixtures::DvdFolder(c.disc);
  double title_seconds = 0;
  const std::vector<TCell> cells = Cells(root, title_seconds);
  ASSERT_EQ(cells.size(), 3u);
  const TCell range = c.chapter < 0 ? TCell{cells.front().first, cells.back().last, title_seconds}
                                    : cells[c.chapter];
  const int first_chapter = c.chapter < 0 ? 0 : c.chapter;
  const int last_chapter = c.chapter < 0 ? 2 : c.chapter;
  const int pictures = (last_chapter - first_chapter + 1) * chapter_pictures;

  TScratchDir dir;
  const std::string output = dir / "out.mkv";
  char limit[32];
  std::snprintf(limit, sizeof limit, "%.3f", range.seconds);
  // The rate the job passes, the disc's own.
  const TRunResult r = Convert("vts://01*" + std::to_string(range.first) + "*" +
                                   std::to_string(range.last) + "*0x80*0*/" + root,
                               {"-vcodec", "mpeg4", "-qscale", "2", "-s", "360x240", "-r",
                                ntsc ? "30000/1001" : "25", "-acodec", "pcm_s16le", "-t", limit},
                               output);
  SCOPED_TRACE(r.out);
  ASSERT_EQ(r.status, 0);

  EXPECT_EQ(Pictures(output), pictures);
  const TSpan video = Span(output, "v:0"), audio = Span(output, "a:0");
  EXPECT_NEAR(audio.start, video.start, picture);
  EXPECT_NEAR(audio.end, video.end, picture);
  EXPECT_NEAR(video.end - video.start, pictures * picture, picture);

  // Past the audio frame that holds both chapters' tones where they meet.
  EXPECT_EQ(ToneAt(output, video.start + 0.04, 0.1), first_chapter);
  EXPECT_EQ(ToneAt(output, video.end - 0.14, 0.1), last_chapter);
  EXPECT_EQ(ColourAt(output, video.start), first_chapter);
  EXPECT_EQ(ColourAt(output, video.end - 1.5 * picture), last_chapter);
}

INSTANTIATE_TEST_SUITE_P(Discs, DvdTiming,
                         ::testing::Values(TCase{"ntsc_chapter_2", "ntsc_chapters", 1},
                                           TCase{"ntsc_chapter_3", "ntsc_chapters", 2},
                                           TCase{"ntsc_title", "ntsc_chapters", -1},
                                           TCase{"pal_chapter_2", "pal_chapters", 1},
                                           TCase{"pal_title", "pal_chapters", -1}),
                         [](const auto& info) { return std::string(info.param.name); });

// The same through the program: the chapter's time from the listing, its
// sectors, the encoder.
TEST(DvdTimingProgram, AChapterConvertsToItsOwnPictures) {
  TScratchDir dir;
  const TRunResult r = e2e::Run(
      e2e::BatchCommand("framepress-dvd", dir / "config",
                        {"--convert", "--profile", "2", "--size", "320x240", "--output",
                         dir / "out", "--title", "1", "--chapter", "2",
                         fixtures::DvdFolder("pal_chapters")}),
      {}, 300);
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string output = dir / "out/Chapter_02.avi";
  EXPECT_EQ(Pictures(output), fixtures::kPalChapterPictures) << r.out;
  EXPECT_EQ(ColourAt(output, 0), 1);
  EXPECT_EQ(ToneAt(output, 0.04, 0.1), 1);
}

}  // namespace
}  // namespace fp::e2e
