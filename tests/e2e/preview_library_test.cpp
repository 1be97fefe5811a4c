// The preview library's calls around a playback: what they do with nothing
// playing, a seek before Play, and the sources it cannot play.
#include <gtest/gtest.h>

#include <QWidget>
#include <algorithm>
#include <vector>

#include "fixtures/clips.h"
#include "fixtures/dvd_fixture.h"
#include "preview/preview.h"

namespace fp {
namespace {

// Plays source in a small window; stop_at ends it at that position.
std::string PlayIn(const std::string& source, double stop_at, double* first = nullptr) {
  QWidget pane;
  pane.resize(160, 120);
  preview::InitPreviewWindow(&pane, 160, 120);
  bool seen = false;
  preview::SetEventFuntion([&](double p) {
    if (!seen && first) *first = p;
    seen = true;
    if (p >= stop_at) preview::Stop();
  });
  const std::string error = preview::Play(source.c_str());
  preview::DestroyPreviewWindow();
  return error;
}

TEST(PreviewLibrary, CallsWithNothingPlayingDoNothing) {
  preview::Stop();
  preview::Pause();
  preview::DestroyPreviewWindow();
  EXPECT_EQ(preview::Play(fixtures::Clip("h264_aac.mp4").c_str()), "there is no preview window");
  // A pause asked for before Play does not hold the next playback.
  double first = -1;
  EXPECT_EQ(PlayIn(fixtures::Clip("h264_aac.mp4"), 0.5, &first), "");
  EXPECT_LT(first, 0.5);
}

// The pane grows and shrinks with the main window, also while a picture plays.
TEST(PreviewLibrary, TheVideoWindowFollowsItsPane) {
  QWidget pane;
  pane.resize(176, 137);
  pane.show();
  preview::InitPreviewWindow(&pane, 176, 137);
  const QList<QWidget*> views = pane.findChildren<QWidget*>();
  ASSERT_EQ(views.size(), 1);
  EXPECT_EQ(views[0]->geometry(), QRect(0, 0, 176, 137));
  pane.resize(494, 397);
  EXPECT_EQ(views[0]->geometry(), QRect(0, 0, 494, 397));
  pane.resize(200, 150);
  EXPECT_EQ(views[0]->geometry(), QRect(0, 0, 200, 150));
  preview::DestroyPreviewWindow();
  EXPECT_TRUE(pane.findChildren<QWidget*>().isEmpty());
}

TEST(PreviewLibrary, ASeekBeforePlayIsWherePlayStarts) {
  preview::Seek(3);
  double first = -1;
  EXPECT_EQ(PlayIn(fixtures::Clip("h264_aac.mp4"), 3.5, &first), "");
  EXPECT_GE(first, 2.9);
  // The next playback starts at the beginning again.
  EXPECT_EQ(PlayIn(fixtures::Clip("h264_aac.mp4"), 0.3, &first), "");
  EXPECT_LT(first, 0.3);
}

// The position goes on where no frame is drawn (sound alone), and a frame
// tells its own: the bar and the time follow both, and a stop at a position
// ends the playback there rather than at the end.
TEST(PreviewLibrary, ThePositionIsToldWithAndWithoutPictures) {
  for (const char* clip : {"tone.mp3", "h264_aac.mp4"}) {
    std::vector<double> told;
    QWidget pane;
    pane.resize(160, 120);
    preview::InitPreviewWindow(&pane, 160, 120);
    preview::SetEventFuntion([&](double p) {
      told.push_back(p);
      if (p >= 1.0) preview::Stop();
    });
    EXPECT_EQ(preview::Play(fixtures::Clip(clip).c_str()), "") << clip;
    preview::DestroyPreviewWindow();
    ASSERT_GE(told.size(), 3u) << clip;
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end())) << clip;
    EXPECT_GE(told.back(), 1.0) << clip;
    EXPECT_LT(told.back(), 1.6) << clip;
  }
}

TEST(PreviewLibrary, SourcesThatCannotPlaySayWhy) {
  const std::string root = fixtures::DvdFolder("two_sets");
  struct TCase {
    std::string source, reason;
  };
  const TCase cases[] = {
      {fixtures::Clip("notes.txt"), ""},
      {fixtures::Clip("empty.mp4"), ""},
      {"/no/such/clip.mp4", ""},
      {"vts://01*0*999999*0x80*0*/" + root, "past the end"},
      {"vts://01*0*100*0x80*0*/" + root + "/nothing", "no DVD folder"},
      {"vts://01*0*100", "too few fields"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.source);
    const std::string error = PlayIn(c.source, 100);
    EXPECT_NE(error, "");
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace fp
