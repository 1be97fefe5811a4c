// The preview library playing DVD source addresses of a generated disc: a
// chapter starts on its own picture, with the chosen audio stream, and the
// chosen sub-picture shows.
#include <gtest/gtest.h>

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "convert/dvd_job.h"
#include "encoder_support.h"
#include "fixtures/dvd_fixture.h"
#include "fixtures/fixtures.h"
#include "ifoinfo/ifoinfo.h"
#include "platform/tthread.h"
#include "preview/preview.h"
#include "sources/dvd_titles.h"
#include "sources/ifo_library.h"
#include "vts/vts.h"

namespace fp {
namespace {

// 16:9 pictures fill this window without bars.
constexpr int kWidth = 320, kHeight = 180;

struct TCell {
  int32_t first, last;
};

// The cells of title 1 (title set 1, three chapters) as the disc's .ifo tells.
std::vector<TCell> TitleOneCells() {
  const std::string root = fixtures::DvdFolder("two_sets");
  int32_t h = ifoinfo::ifoOpen((root + "/VIDEO_TS/VIDEO_TS.IFO").c_str(), 0);
  uint8_t time[ifoinfo::kIfoTimeSize];
  const int n = ifoinfo::ifoGetPGCIInfo(h, 0, time);
  std::vector<uint8_t> records(n * ifoinfo::kIfoCellRecordSize);
  ifoinfo::ifoGetPGCICells(h, 0, records.data());
  std::vector<TCell> cells;
  for (int j = 0; j < n; ++j) {
    const uint8_t* r = records.data() + j * ifoinfo::kIfoCellRecordSize;
    cells.push_back(
        {r[0] | r[1] << 8 | r[2] << 16 | r[3] << 24, r[4] | r[5] << 8 | r[6] << 16 | r[7] << 24});
  }
  return cells;
}

// The address as the program builds it for a row of title set 1.
std::string Address(const TCell& cell, const std::string& audio, const std::string& sub) {
  return "vts://01*" + std::to_string(cell.first) + "*" + std::to_string(cell.last) + "*" + audio +
         "*" + sub + "*/" + fixtures::DvdFolder("two_sets");
}

// The first picture of the address's sectors as ffmpeg decodes it, scaled
// to the window.
QImage ReferenceFirstFrame(const std::string& address) {
  vts::TTitleStream stream;
  EXPECT_EQ(stream.Open(address), "");
  const std::string mpg = fixtures::CacheDir() + "/preview_reference.mpg";
  {
    std::ofstream out(mpg, std::ios::binary);
    std::vector<char> buffer(1 << 20);
    for (int64_t n; (n = stream.Read(buffer.data(), buffer.size())) > 0;)
      out.write(buffer.data(), n);
  }
  const std::string command = "ffmpeg -v error -nostdin -f mpeg -i '" + mpg +
                              "' -frames:v 1 -vf scale=" + std::to_string(kWidth) + ":" +
                              std::to_string(kHeight) + " -pix_fmt rgb24 -f rawvideo -";
  QImage image(kWidth, kHeight, QImage::Format_RGB888);
  FILE* pipe = popen(command.c_str(), "r");
  size_t read = 0;
  for (int y = 0; pipe && y < kHeight; ++y)
    read += std::fread(image.scanLine(y), 1, kWidth * 3, pipe);
  if (pipe) pclose(pipe);
  std::remove(mpg.c_str());
  EXPECT_EQ(read, size_t(kWidth * kHeight * 3));
  return image;
}

// Of the pixels where the two references clearly differ, the share where
// shown lies nearer to own than to other.
double NearerShare(const QImage& shown, const QImage& own, const QImage& other) {
  const QImage s = shown.convertToFormat(QImage::Format_RGB888);
  int telling = 0, nearer = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      auto distance = [&](const QImage& a, const QImage& b) {
        const uchar* p = a.constScanLine(y) + 3 * x;
        const uchar* q = b.constScanLine(y) + 3 * x;
        return std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]);
      };
      if (distance(own, other) < 120) continue;
      ++telling;
      if (distance(s, own) < distance(s, other)) ++nearer;
    }
  }
  EXPECT_GT(telling, 500);
  return telling ? double(nearer) / telling : 0;
}

// The options in force for the test's previews, restored after it.
class TPreviewOptions {
 public:
  explicit TPreviewOptions(const std::string& options) {
    const char* old = std::getenv("FRAMEPRESS_PREVIEW_MPV");
    old_ = old ? old : "";
    setenv("FRAMEPRESS_PREVIEW_MPV", options.c_str(), 1);
  }
  ~TPreviewOptions() { setenv("FRAMEPRESS_PREVIEW_MPV", old_.c_str(), 1); }

 private:
  std::string old_;
};

// Plays address until a frame is shown at a position of at least at seconds,
// and gives that frame; with a choice, it is made at choose_at seconds and
// the frame is one drawn after it.
struct TChoice {
  double at = -1;
  int subpicture_id = 0;
};
QImage Frame(const std::string& address, double at, QSize size = {kWidth, kHeight},
             TChoice choice = {}) {
  QWidget pane;
  pane.resize(size);
  pane.show();
  preview::InitPreviewWindow(&pane, size.width(), size.height());
  double position = -1;
  preview::SetEventFuntion([&](double p) { position = p; });
  QImage frame;
  QTimer::singleShot(1, [&] {
    if (choice.at >= 0) {
      EXPECT_TRUE(PumpEventsUntil(
          [&] { return preview::FramesShown() > 0 && position >= choice.at; }, 10000));
      preview::ChooseSubPicture(choice.subpicture_id);
      const int shown = preview::FramesShown();
      EXPECT_TRUE(PumpEventsUntil([&] { return preview::FramesShown() > shown + 1; }, 10000));
      EXPECT_LT(position, at) << "the choice came too late to be seen at once";
    }
    EXPECT_TRUE(
        PumpEventsUntil([&] { return preview::FramesShown() > 0 && position >= at; }, 10000));
    frame = pane.grab().toImage();
    // Drawn over a see-through surface (as on a desktop whose windows carry
    // alpha), the picture still covers it all.
    QImage over(size, QImage::Format_ARGB32_Premultiplied);
    over.fill(Qt::transparent);
    pane.render(&over);
    int see_through = 0;
    for (int y = 0; y < over.height(); ++y)
      for (int x = 0; x < over.width(); ++x) see_through += qAlpha(over.pixel(x, y)) != 255;
    EXPECT_EQ(see_through, 0);
    preview::Stop();
  });
  EXPECT_EQ(preview::Play(address.c_str()), "");
  preview::DestroyPreviewWindow();
  return frame;
}

TEST(PreviewDvd, AChapterStartsOnItsOwnPicture) {
  const std::vector<TCell> cells = TitleOneCells();
  ASSERT_EQ(cells.size(), 3u);
  const std::string second = Address(cells[1], "0x80", "0");
  // Paused, the player stays on the first picture; playing, it may draw the
  // second before the grab.
  QImage shown;
  {
    TPreviewOptions paused("ao=null;pause=yes");
    shown = Frame(second, 0);
  }
  const QImage own = ReferenceFirstFrame(second);
  EXPECT_GT(NearerShare(shown, own, ReferenceFirstFrame(Address(cells[0], "0x80", "0"))), 0.9);
  EXPECT_GT(NearerShare(shown, own, ReferenceFirstFrame(Address(cells[2], "0x80", "0"))), 0.9);
}

// The tone's frequency in a 16-bit PCM WAV file, from the zero crossings of
// its first channel; 0 when it holds no sound.
double ToneOf(const std::string& wav) {
  const std::string data = fixtures::ReadFileText(wav);
  const size_t fmt = data.find("fmt "), at = data.find("data");
  if (fmt == std::string::npos || at == std::string::npos) return 0;
  auto u16 = [&](size_t i) { return uint16_t(uint8_t(data[i]) | uint8_t(data[i + 1]) << 8); };
  const int channels = u16(fmt + 10);
  const double rate = u16(fmt + 12) | u16(fmt + 14) << 16;
  std::vector<int16_t> samples;
  for (size_t i = at + 8; i + 1 < data.size(); i += 2 * channels)
    samples.push_back(static_cast<int16_t>(u16(i)));
  // The decoder's first moments may be silent.
  const size_t skip = static_cast<size_t>(rate / 5);
  if (samples.size() < skip + rate / 2) return 0;
  int crossings = 0;
  for (size_t i = skip + 1; i < samples.size(); ++i)
    if ((samples[i - 1] < 0) != (samples[i] < 0)) ++crossings;
  return crossings / 2.0 / ((samples.size() - skip - 1) / rate);
}

TEST(PreviewDvd, PlaysTheChosenAudioStream) {
  const std::vector<TCell> cells = TitleOneCells();
  struct TCase {
    const char* id;
    double tone;
  };
  // The fixture's English AC3 is a 440 Hz tone, its German MPEG audio 880 Hz.
  for (const TCase& c : {TCase{"0x80", 440}, TCase{"0xC0", 880}}) {
    SCOPED_TRACE(c.id);
    const std::string wav = fixtures::CacheDir() + "/preview_audio.wav";
    std::remove(wav.c_str());
    {
      TPreviewOptions pcm("ao=pcm;ao-pcm-file=" + wav + ";audio-format=s16");
      QWidget pane;
      pane.resize(kWidth, kHeight);
      preview::InitPreviewWindow(&pane, kWidth, kHeight);
      // A second of sound tells the tone.
      preview::SetEventFuntion([](double p) {
        if (p >= 1.2) preview::Stop();
      });
      EXPECT_EQ(preview::Play(Address(cells[0], c.id, "0").c_str()), "");
      preview::DestroyPreviewWindow();
    }
    EXPECT_NEAR(ToneOf(wav), c.tone, c.tone * 0.05);
    std::remove(wav.c_str());
  }
}

// The fixture's subtitle: a white box over the bottom of title 1 from 1 s on.
TEST(PreviewDvd, ShowsTheChosenSubPicture) {
  const std::vector<TCell> cells = TitleOneCells();
  auto box_brightness = [&](const std::string& sub) {
    const QImage frame =
        Frame(Address(cells[0], "0x80", sub), 1.5).convertToFormat(QImage::Format_RGB888);
    const fixtures::TBox& b = fixtures::kSubtitleBox;
    double sum = 0;
    int n = 0;
    for (int y = b.y * kHeight / 576 + 2; y < (b.y + b.height) * kHeight / 576 - 2; ++y) {
      for (int x = b.x * kWidth / 720 + 2; x < (b.x + b.width) * kWidth / 720 - 2; ++x, ++n) {
        const uchar* p = frame.constScanLine(y) + 3 * x;
        sum += (p[0] + p[1] + p[2]) / 3.0;
      }
    }
    return n ? sum / n : 0;
  };
  const double with = box_brightness("0x20"), without = box_brightness("0");
  EXPECT_GT(with, without + 40) << with << " against " << without;
}

// The mean colour of a picture, 0xRRGGBB.
uint32_t MeanColour(const QImage& image) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  double sum[3] = {};
  for (int y = 0; y < rgb.height(); ++y)
    for (int x = 0; x < rgb.width(); ++x)
      for (int c = 0; c < 3; ++c) sum[c] += rgb.constScanLine(y)[3 * x + c];
  const double n = double(rgb.width()) * rgb.height();
  uint32_t colour = 0;
  for (int c = 0; c < 3; ++c) colour = colour << 8 | static_cast<uint32_t>(sum[c] / n);
  return colour;
}

// A title whose chain plays its cells out of sector order plays them in the
// chain's order: blue, then red from 3 s on.
TEST(PreviewDvd, PlaysTheCellsInTheChainsOrder) {
  const std::string disc = fixtures::DvdFolder("colours_reordered");
  TDvdTitles dvd;
  struct : IDvdItemSink {
    void AppendItem(int, const TListedItem&) override {}
  } sink;
  dvd.AddSource(disc + "/VIDEO_TS/VTS_01_0.IFO");
  dvd.ListLastSource(IfoLibrary(), sink, true);
  ASSERT_EQ(dvd.items.size(), 1u);
  const TConvertInfo& title = dvd.items[0];
  const std::string address =
      DvdSourceAddress("01", title.runs, title.audio_id, title.subtitle_id, disc);
  // 4:3 pictures in a 16:9 pane: the mean takes the bars in, so only the
  // strongest channel is judged.
  const uint32_t at_4s = MeanColour(Frame(address, 4.0));
  EXPECT_GT(at_4s >> 16 & 0xff, (at_4s & 0xff) + 40) << std::hex << at_4s;  // red over blue
  EXPECT_GT(at_4s >> 16 & 0xff, (at_4s >> 8 & 0xff) + 40) << std::hex << at_4s;
}

// The subtitled disc's title as the program addresses it (a 4:3 picture).
std::string SubtitledTitle(const std::string& subtitle) {
  const std::string disc = fixtures::DvdFolder("subtitled_chapters");
  TDvdTitles dvd;
  struct : IDvdItemSink {
    void AppendItem(int, const TListedItem&) override {}
  } sink;
  dvd.AddSource(disc + "/VIDEO_TS/VTS_01_0.IFO");
  dvd.ListLastSource(IfoLibrary(), sink, true);
  EXPECT_EQ(dvd.items.size(), 1u);
  if (dvd.items.empty()) return {};
  const TConvertInfo& t = dvd.items[0];
  return t.runs.empty()
             ? DvdSourceAddress("01", t.start_sector, t.end_sector, t.audio_id, subtitle, disc)
             : DvdSourceAddress("01", t.runs, t.audio_id, subtitle, disc);
}

// The frame at seconds of a converted file, scaled to size, as ffmpeg decodes it.
QImage FileFrame(const std::string& path, double seconds, QSize size) {
  const std::string command = "ffmpeg -v error -nostdin -ss " + std::to_string(seconds) + " -i '" +
                              path + "' -frames:v 1 -vf scale=" + std::to_string(size.width()) +
                              ":" + std::to_string(size.height()) + " -pix_fmt rgb24 -f rawvideo -";
  QImage image(size, QImage::Format_RGB888);
  FILE* pipe = popen(command.c_str(), "r");
  size_t read = 0;
  for (int y = 0; pipe && y < size.height(); ++y)
    read += std::fread(image.scanLine(y), 1, size.width() * 3, pipe);
  if (pipe) pclose(pipe);
  EXPECT_EQ(read, size_t(size.width() * size.height() * 3));
  return image;
}

// The mean colour of the 5x5 pixels round a point of the disc's 720x576
// picture, in a frame that shows the picture whole.
uint32_t ColourAt(const QImage& frame, int x, int y) {
  const QImage rgb = frame.convertToFormat(QImage::Format_RGB888);
  const int cx = x * rgb.width() / 720, cy = y * rgb.height() / 576;
  double sum[3] = {};
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx)
      for (int c = 0; c < 3; ++c) sum[c] += rgb.constScanLine(cy + dy)[3 * (cx + dx) + c];
  uint32_t colour = 0;
  for (int c = 0; c < 3; ++c) colour = colour << 8 | static_cast<uint32_t>(sum[c] / 25 + 0.5);
  return colour;
}

int ChannelGap(uint32_t a, uint32_t b) {
  int gap = 0;
  for (int shift : {16, 8, 0})
    gap = std::max(gap, std::abs(int(a >> shift & 0xff) - int(b >> shift & 0xff)));
  return gap;
}

// The subtitle's rim and core, in the disc's colours; the burnt-in output
// shows them so, and the preview must show them alike.
class PreviewSubtitleColours : public ::testing::Test {
 protected:
  static constexpr QSize kPane{320, 240};  // 4:3, no bars
  static constexpr int kMaxGap = 24;

  static void SetUpTestSuite() {
    dir_ = new e2e::TScratchDir;
    const std::string mp4 = *dir_ / "burnt.mp4";
    const e2e::TRunResult run = e2e::Convert(
        SubtitledTitle("0x20"),
        {"-vcodec", "mpeg4", "-qscale", "2", "-s", "720x576", "-acodec", "aac", "-t", "00:00:03"},
        mp4);
    ASSERT_EQ(run.status, 0) << run.out;
    burnt_ = new QImage(FileFrame(mp4, 2.0, kPane));
  }
  static void TearDownTestSuite() {
    delete burnt_;
    delete dir_;
  }

  // The rim's and the core's colours in frame.
  static std::pair<uint32_t, uint32_t> RimAndCore(const QImage& frame) {
    const fixtures::TBox& b = fixtures::kSubtitleBox;
    return {ColourAt(frame, b.x + fixtures::kSubtitleInset / 2, b.y + b.height / 2),
            ColourAt(frame, b.x + b.width / 2, b.y + b.height / 2)};
  }

  static void ExpectBurntColours(const QImage& shown) {
    const auto [rim, core] = RimAndCore(shown);
    const auto [burnt_rim, burnt_core] = RimAndCore(*burnt_);
    // The burnt-in output is right: the disc's colours.
    EXPECT_LE(ChannelGap(burnt_rim, fixtures::kSubtitleRim), kMaxGap) << std::hex << burnt_rim;
    EXPECT_LE(ChannelGap(burnt_core, fixtures::kSubtitleCore), kMaxGap) << std::hex << burnt_core;
    EXPECT_LE(ChannelGap(rim, burnt_rim), kMaxGap) << std::hex << rim << " against " << burnt_rim;
    EXPECT_LE(ChannelGap(core, burnt_core), kMaxGap)
        << std::hex << core << " against " << burnt_core;
  }

  static inline e2e::TScratchDir* dir_ = nullptr;
  static inline QImage* burnt_ = nullptr;
};

TEST_F(PreviewSubtitleColours, ThePreviewShowsTheDiscsColoursAsTheBurntInOutput) {
  ASSERT_NE(burnt_, nullptr);
  TPreviewOptions quiet("ao=null");
  ExpectBurntColours(Frame(SubtitledTitle("0x20"), 2.0, kPane));
}

TEST_F(PreviewSubtitleColours, ASubtitleChosenWhilePlayingShowsAtOnce) {
  ASSERT_NE(burnt_, nullptr);
  TPreviewOptions quiet("ao=null");
  // Chosen at 1.2 s, while the subtitle (from 1 s) is due, seen by 1.5 s.
  ExpectBurntColours(Frame(SubtitledTitle("0"), 1.5, kPane, {1.2, 0x20}));
  // And chosen away, gone as soon.
  const QImage gone = Frame(SubtitledTitle("0x20"), 1.5, kPane, {1.2, 0});
  const uint32_t core = RimAndCore(gone).second, burnt_core = RimAndCore(*burnt_).second;
  EXPECT_GT(ChannelGap(core, burnt_core), 2 * kMaxGap) << std::hex << core;
}

// An encrypted disc read without decryption: the preview says so at once.
TEST(PreviewDvd, TellsAnEncryptedDisc) {
  QWidget pane;
  pane.resize(kWidth, kHeight);
  preview::InitPreviewWindow(&pane, kWidth, kHeight);
  const std::string error =
      preview::Play(("vts://01*0*100*0x80*0*/" + fixtures::DvdFolder("colours_scrambled")).c_str());
  preview::DestroyPreviewWindow();
  EXPECT_EQ(error.rfind(std::string(vts::kEncrypted) + ": ", 0), 0u) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos) << error;
}

}  // namespace
}  // namespace fp
