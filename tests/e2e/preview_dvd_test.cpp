// The preview library playing DVD source addresses of a generated disc: a
// chapter starts on its own picture, with the chosen audio stream, and the
// chosen sub-picture shows.
#include <gtest/gtest.h>

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "convert/dvd_job.h"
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
// and gives that frame.
QImage Frame(const std::string& address, double at) {
  QWidget pane;
  pane.resize(kWidth, kHeight);
  pane.show();
  preview::InitPreviewWindow(&pane, kWidth, kHeight);
  double position = -1;
  preview::SetEventFuntion([&](double p) { position = p; });
  QImage frame;
  QTimer::singleShot(1, [&] {
    EXPECT_TRUE(
        PumpEventsUntil([&] { return preview::FramesShown() > 0 && position >= at; }, 10000));
    frame = pane.grab().toImage();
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
