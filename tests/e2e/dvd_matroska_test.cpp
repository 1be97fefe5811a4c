// A DVD title into Matroska as the batch front converts it: its chapters as
// markers at the listed times, its subtitle a stream of its own in the
// disc's colours that the picture does not carry, its audio's language;
// a chapter alone has no markers, and an MP4 still burns the subtitle in.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "encoder_support.h"
#include "fixtures/dvd_fixture.h"
#include "fixtures/fixtures.h"
#include "sources/dvd_titles.h"
#include "sources/ifo_library.h"

namespace fp::e2e {
namespace {

namespace fs = std::filesystem;

constexpr double kFrame = 1 / 25.0;

std::string Disc() {
  return fixtures::DvdFolder("subtitled_chapters");
}

class TNoSink : public IDvdItemSink {
 public:
  void AppendItem(int, const TListedItem&) override {}
};

// Where the listing puts the title's chapters.
std::vector<double> ListedChapterStarts() {
  TDvdTitles dvd;
  TNoSink sink;
  dvd.AddSource(Disc() + "/VIDEO_TS/VTS_01_0.IFO");
  dvd.ListLastSource(IfoLibrary(), sink, true);
  return dvd.items.empty() ? std::vector<double>{} : dvd.items[0].chapter_starts;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

struct TChapter {
  double start = 0, end = 0;
  std::string title;
};

std::vector<TChapter> Chapters(const std::string& path) {
  TRunResult r =
      Run({"ffprobe", "-v", "error", "-show_entries",
           "chapter=start_time,end_time:chapter_tags=title", "-of", "csv=p=0", "file:" + path});
  std::vector<TChapter> chapters;
  for (const std::string& line : Lines(r.out)) {
    TChapter c;
    std::istringstream fields(line);
    std::string start, end;
    std::getline(fields, start, ',');
    std::getline(fields, end, ',');
    std::getline(fields, c.title);
    c.start = std::atof(start.c_str());
    c.end = std::atof(end.c_str());
    chapters.push_back(c);
  }
  return chapters;
}

// "codec_type,codec_name,language,default" of each stream.
std::vector<std::string> Streams(const std::string& path) {
  TRunResult r =
      Run({"ffprobe", "-v", "error", "-show_entries",
           "stream=codec_type,codec_name:stream_tags=language:stream_disposition=default", "-of",
           "csv=p=0", "file:" + path});
  return Lines(r.out);
}

std::vector<double> SubtitleTimes(const std::string& path) {
  TRunResult r = Run({"ffprobe", "-v", "error", "-select_streams", "s", "-show_entries",
                      "packet=pts_time", "-of", "csv=p=0", "file:" + path});
  std::vector<double> times;
  for (const std::string& line : Lines(r.out)) times.push_back(std::atof(line.c_str()));
  return times;
}

// The subtitle stream alone at seconds, drawn by ffmpeg over black at the
// disc's 720x576: 3 bytes a pixel, empty when it cannot be decoded.
std::string SubtitlePicture(const std::string& path, double seconds) {
  TRunResult r = Run({"ffmpeg", "-v", "error", "-i", "file:" + path, "-filter_complex",
                      "color=c=black:s=720x576:r=25:d=9[base];[base][0:s:0]overlay=format=rgb[out]",
                      "-map", "[out]", "-ss", std::to_string(seconds), "-frames:v", "1", "-pix_fmt",
                      "rgb24", "-f", "rawvideo", "pipe:1"});
  return r.out.size() == 720u * 576u * 3 ? r.out : std::string();
}

uint32_t PixelAt(const std::string& rgb, int x, int y) {
  const size_t at = (static_cast<size_t>(y) * 720 + x) * 3;
  return static_cast<uint8_t>(rgb[at]) << 16 | static_cast<uint8_t>(rgb[at + 1]) << 8 |
         static_cast<uint8_t>(rgb[at + 2]);
}

// Mean absolute difference of two grey frames inside the subtitle's box,
// its edges left out.
double BoxDifference(const std::string& a, const std::string& b) {
  if (a.empty() || a.size() != b.size()) return -1;
  const fixtures::TBox& box = fixtures::kSubtitleBox;
  double sum = 0;
  long count = 0;
  for (int y = box.y + 8; y < box.y + box.height - 8; ++y)
    for (int x = box.x + 8; x < box.x + box.width - 8; ++x, ++count) {
      const size_t i = static_cast<size_t>(y) * 720 + x;
      sum += std::abs(static_cast<unsigned char>(a[i]) - static_cast<unsigned char>(b[i]));
    }
  return sum / count;
}

class DvdMatroska : public ::testing::Test {
 protected:
  // framepress-dvd --convert, without a display, into the test's folder.
  std::string Convert(const std::string& profile, const std::vector<std::string>& more,
                      const std::string& name) {
    const std::string folder = out_.path().toStdString() + "/" + name;
    std::vector<std::string> argv = e2e::BatchCommand(
        "framepress-dvd", config_.path().toStdString(),
        {"--convert", "--profile", profile, "--size", "320x240", "--output", folder});
    argv.insert(argv.end(), more.begin(), more.end());
    argv.push_back(Disc());
    const TRunResult run = e2e::Run(argv, {}, 300);
    EXPECT_EQ(run.status, 0) << run.out;
    for (const auto& entry : fs::directory_iterator(folder)) return entry.path().string();
    return {};
  }

  QTemporaryDir config_, out_;
};

TEST_F(DvdMatroska, ATitleKeepsItsChaptersItsSubtitleAndItsLanguage) {
  const std::vector<double> listed = ListedChapterStarts();
  ASSERT_EQ(listed.size(), 3u);
  const std::string mkv = Convert("125", {"--title", "1", "--subtitle", "1"}, "soft");
  ASSERT_EQ(fs::path(mkv).filename(), "Title_01.mkv");

  const std::vector<TChapter> chapters = Chapters(mkv);
  ASSERT_EQ(chapters.size(), 3u);
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_NEAR(chapters[k].start, listed[k], kFrame) << k;
    EXPECT_EQ(chapters[k].title, "Chapter " + std::to_string(k + 1));
  }
  EXPECT_NEAR(chapters[1].start, 3.6, kFrame);
  EXPECT_NEAR(chapters[2].start, 6.6, kFrame);
  EXPECT_NEAR(chapters[2].end, 9, 2 * kFrame);

  // German sound, the French subtitle kept as the disc's pictures, shown
  // by default as it was chosen.
  EXPECT_EQ(Streams(mkv), (std::vector<std::string>{"h264,video,1", "aac,audio,1,ger",
                                                    "dvd_subtitle,subtitle,1,fre"}));
  const std::vector<double> shown = SubtitleTimes(mkv);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_NEAR(shown[0], 1, kFrame);
  EXPECT_NEAR(shown[1], 7, kFrame);

  // Decoded from the file alone, the subtitle is its box in the disc's
  // colours, nothing around it.
  const std::string picture = SubtitlePicture(mkv, 2);
  ASSERT_FALSE(picture.empty());
  const fixtures::TBox& box = fixtures::kSubtitleBox;
  const int inset = fixtures::kSubtitleInset;
  EXPECT_LE(ColourDistance(PixelAt(picture, box.x + inset / 2, box.y + box.height / 2),
                           fixtures::kSubtitleRim),
            12);
  EXPECT_LE(ColourDistance(PixelAt(picture, box.x + box.width / 2, box.y + box.height / 2),
                           fixtures::kSubtitleCore),
            12);
  EXPECT_EQ(PixelAt(picture, box.x - 4, box.y + box.height / 2), 0u);
  EXPECT_EQ(PixelAt(picture, box.x + box.width / 2, box.y - 4), 0u);

  // The picture itself is as without the subtitle.
  const std::string plain = Convert("125", {"--title", "1"}, "plain");
  for (double at : {2.0, 7.5}) {
    const double difference = BoxDifference(Frame(mkv, at), Frame(plain, at));
    EXPECT_GE(difference, 0) << at;
    EXPECT_LT(difference, 2) << at;
  }
  EXPECT_EQ(Chapters(plain).size(), 3u);
}

TEST_F(DvdMatroska, AChapterAloneHasNoMarkers) {
  // The third: a subtitle starts in it.
  const std::string mkv =
      Convert("125", {"--title", "1", "--chapter", "3", "--subtitle", "1"}, "chapter");
  EXPECT_EQ(fs::path(mkv).filename(), "Chapter_03.mkv");
  EXPECT_TRUE(Chapters(mkv).empty());
  const std::vector<std::string> streams = Streams(mkv);
  ASSERT_EQ(streams.size(), 3u);
  EXPECT_EQ(streams[2], "dvd_subtitle,subtitle,1,fre");
}

TEST_F(DvdMatroska, AnMp4BurnsTheSubtitleIn) {
  const std::string mp4 = Convert("5", {"--title", "1", "--subtitle", "1"}, "burnt");
  const std::string plain = Convert("5", {"--title", "1"}, "plain");
  EXPECT_TRUE(Chapters(mp4).empty());
  EXPECT_EQ(Streams(mp4), (std::vector<std::string>{"h264,video,1,und", "aac,audio,1,ger"}));
  EXPECT_GT(BoxDifference(Frame(mp4, 2), Frame(plain, 2)), 30);
  EXPECT_LT(BoxDifference(Frame(mp4, 6), Frame(plain, 6)), 2) << "between the subtitles";
}

}  // namespace
}  // namespace fp::e2e
