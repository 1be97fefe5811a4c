// The preview in the file edition's window with the real player on generated
// clips: frames in the pane, the time and the slider, pause, stop, the seek by
// the bar, the stop at the row's duration, failures, and what a run leaves.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QTimer>
#include <QTreeView>
#include <chrono>
#include <filesystem>

#include "app/fm_main.h"
#include "fixtures/clips.h"
#include "fixtures/dvd_fixture.h"
#include "common/fake_dialogs.h"
#include "common/fake_shell.h"
#include "platform/tthread.h"
#include "preview/preview.h"
#include "skin/skin_object.h"
#include "common/list_rows.h"

namespace fp {
namespace {

using fp::testing::DoubleClickRow;
using fp::testing::ListRow;
using fp::testing::RowCount;

using Clock = std::chrono::steady_clock;

// Pixels that are not black, in hundredths of the picture.
int LitPercent(const QImage& image) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  int lit = 0;
  for (int y = 0; y < rgb.height(); ++y)
    for (int x = 0; x < rgb.width(); ++x)
      if (qGray(rgb.pixel(x, y)) > 24) ++lit;
  return lit * 100 / std::max(1, rgb.width() * rgb.height());
}

int CountEntries(const char* folder) {
  int n = 0;
  for (auto it = std::filesystem::directory_iterator(folder); it != decltype(it)(); ++it) ++n;
  return n;
}

class PreviewWindowE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = std::make_unique<TFmMain>(TServices{dialogs_, shell_, FP_BIN_DIR, "framepress"});
    window_->show();
  }

  void AddAndSelect(const std::string& clip) {
    ASSERT_TRUE(window_->AddOneFile(fixtures::Clip(clip)));
    QTreeView* lv = window_->lv;
    lv->clearSelection();
    ListRow(lv, RowCount(lv) - 1)->setSelected(true);
  }

  // Plays the selected row with script running inside the preview; the
  // preview is stopped when the script ends.
  void PlayWhile(std::function<void()> script) {
    bool ran = false;
    QTimer::singleShot(0, window_.get(), [&] {
      script();
      ran = true;
      window_->RunCommand("stopplay");
    });
    window_->RunCommand("play");
    EXPECT_TRUE(ran) << "the preview ended before its script";
    PumpEventsUntil([&] { return ran; }, 1000);
  }

  QString Text(skin::ISkinObject* object) const {
    return dynamic_cast<skin::TSkinObject&>(*object).Text();
  }
  QString PlayTime() const { return Text(window_->held.play_time); }
  int Bar() const { return window_->held.PlayBarPosition(); }
  QImage Pane() const { return window_->pl_play->grab().toImage(); }
  bool WaitForTime(const QString& text, int ms = 5000) {
    return PumpEventsUntil([&] { return PlayTime() == text; }, ms);
  }

  FakeDialogs dialogs_;
  FakeShell shell_;
  std::unique_ptr<TFmMain> window_;
};

TEST_F(PreviewWindowE2e, PlayShowsFramesTimeAndSliderPausesAndStops) {
  AddAndSelect("h264_aac.mp4");
  PlayWhile([&] {
    ASSERT_TRUE(WaitForTime("00:00:01"));
    EXPECT_EQ(window_->RowStatus(0), "Play");
    const QImage first = Pane();
    EXPECT_GT(LitPercent(first), 30);
    ASSERT_TRUE(WaitForTime("00:00:02"));
    EXPECT_NE(Pane(), first);
    EXPECT_EQ(Bar(), 4000);

    // While it plays, the list and the queue stay as they are, and so does the window.
    window_->RunCommand("clear");
    window_->RunCommand("converter");
    EXPECT_FALSE(window_->FormCloseQuery());
    ASSERT_EQ(dialogs_.calls.size(), 3u);
    for (const DialogCall& call : dialogs_.calls) EXPECT_EQ(call.text, "Please first stop play!");
    EXPECT_EQ(RowCount(window_->lv), 1);

    window_->RunCommand("pause");
    EXPECT_EQ(window_->RowStatus(0), "Pause");
    PumpEventsUntil([] { return false; }, 300);
    const QString time = PlayTime();
    const int bar = Bar();
    const QImage held = Pane();
    PumpEventsUntil([] { return false; }, 1200);
    EXPECT_EQ(PlayTime(), time);
    EXPECT_EQ(Bar(), bar);
    EXPECT_EQ(Pane(), held);

    window_->RunCommand("pause");
    EXPECT_EQ(window_->RowStatus(0), "Play");
    EXPECT_TRUE(PumpEventsUntil([&] { return PlayTime() != time; }, 2000));
  });
  EXPECT_EQ(PlayTime(), "00:00:00");
  EXPECT_EQ(Bar(), 0);
  // The row shows its own status again: a preview is no conversion.
  EXPECT_EQ(window_->RowStatus(0), "Status");
  EXPECT_FALSE(window_->state.playing);
  EXPECT_FALSE(window_->state.paused);
  EXPECT_LT(LitPercent(Pane()), 1);  // the pane is black again
}

// A preview leaves its row as it found it: a converted row says "Finish"
// again once the preview ends.
TEST_F(PreviewWindowE2e, APreviewLeavesTheRowsResult) {
  AddAndSelect("h264_aac.mp4");
  window_->queue.Edit(0).state = TItemState::Finished;
  window_->queue.Changed(0);
  PlayWhile([&] {
    ASSERT_TRUE(WaitForTime("00:00:01"));
    EXPECT_EQ(window_->RowStatus(0), "Play");
  });
  EXPECT_EQ(window_->RowStatus(0), "Finish");
}

TEST_F(PreviewWindowE2e, DraggingTheBarSeeks) {
  AddAndSelect("long_640x480.mp4");
  PlayWhile([&] {
    ASSERT_TRUE(WaitForTime("00:00:01"));
    skin::ISkinObject* bar = window_->held.play_bar;
    window_->Skin1MouseDown(window_->Skin1, bar, 1, 0, 0);
    window_->held.SetPlayBarPosition(5000);
    window_->Skin1MouseUp(window_->Skin1, bar, 1, 0, 0);
    EXPECT_TRUE(
        PumpEventsUntil([&] { return PlayTime() == "00:00:10" || PlayTime() == "00:00:11"; }, 3000))
        << PlayTime().toStdString();
    EXPECT_TRUE(PumpEventsUntil([&] { return Bar() >= 5000 && Bar() <= 6000; }, 3000)) << Bar();
  });
}

TEST_F(PreviewWindowE2e, ThePreviewStopsByItselfAtTheRowsDuration) {
  AddAndSelect("h264_aac.mp4");
  window_->queue.Edit(0).source.duration = "00:00:02";
  const auto start = Clock::now();
  window_->RunCommand("play");
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  EXPECT_GT(seconds, 1.5);
  EXPECT_LT(seconds, 4.0);
  EXPECT_EQ(window_->RowStatus(0), "Status");
  EXPECT_EQ(PlayTime(), "00:00:00");
}

TEST_F(PreviewWindowE2e, AnUnreadableDurationPlaysToTheEnd) {
  AddAndSelect("short_640x480.mp4");
  window_->queue.Edit(0).source.duration = "";
  const auto start = Clock::now();
  window_->RunCommand("play");
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  EXPECT_GT(seconds, 2.5);
  EXPECT_LT(seconds, 10.0);
  EXPECT_EQ(window_->RowStatus(0), "Status");
}

TEST_F(PreviewWindowE2e, ASourceThatCannotPlaySaysWhy) {
  AddAndSelect("h264_aac.mp4");
  window_->queue.Edit(0).source.path = fixtures::Clip("notes.txt");
  window_->RunCommand("play");
  EXPECT_TRUE(Text(window_->held.hint).startsWith("Cannot play notes.txt: "))
      << Text(window_->held.hint).toStdString();
  // The row shows its own status again: a preview is no conversion.
  EXPECT_EQ(window_->RowStatus(0), "Status");
  EXPECT_FALSE(window_->state.playing);
}

TEST_F(PreviewWindowE2e, TwentyPreviewsLeaveNoThreadOrFileBehind) {
  AddAndSelect("h264_aac.mp4");
  auto play_a_little = [&] {
    PlayWhile([] { PumpEventsUntil([] { return preview::FramesShown() > 0; }, 5000); });
  };
  play_a_little();  // what lives for the whole program is made by now
  const int threads = CountEntries("/proc/self/task");
  const int files = CountEntries("/proc/self/fd");
  for (int i = 0; i < 20; ++i) play_a_little();
  EXPECT_TRUE(PumpEventsUntil([&] { return CountEntries("/proc/self/task") <= threads; }, 3000))
      << CountEntries("/proc/self/task") << " threads, " << threads << " before";
  EXPECT_LE(CountEntries("/proc/self/fd"), files);
}

// The DVD edition: a chapter of a generated disc, listed through Add DVD,
// plays its own sectors with its chosen audio and stops at its duration.
TEST_F(PreviewWindowE2e, ADvdChapterPlaysItsOwnStretch) {
  window_ = std::make_unique<TFmMain>(TServices{dialogs_, shell_, FP_BIN_DIR, "framepress-dvd"});
  window_->show();
  dialogs_.AnswerChooseFolder(fixtures::DvdFolder("two_sets"));
  window_->RunCommand("dvdopen");
  window_->RunCommand("chapter");
  ASSERT_EQ(RowCount(window_->lv), 7);  // Title_01, its three chapters, ...
  const int row = 2;                               // Chapter_02
  window_->lv->clearSelection();
  ListRow(window_->lv, row)->setSelected(true);
  window_->cb_audio->setCurrentIndex(1);  // German, MPEG audio
  const TConvertInfo& record = window_->dvd.items[row];
  EXPECT_EQ(window_->PreviewItem(row).source, "vts://01*" + std::to_string(record.start_sector) +
                                                  "*" + std::to_string(record.end_sector) +
                                                  "*0xC0*0*/" + fixtures::DvdFolder("two_sets"));

  const auto start = Clock::now();
  window_->RunCommand("play");
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  // The chapter lasts 3 s; the preview ends by itself about then.
  EXPECT_GT(seconds, 1.5);
  EXPECT_LT(seconds, 6.0);
  EXPECT_EQ(Text(window_->held.hint).indexOf("Cannot play"), -1)
      << Text(window_->held.hint).toStdString();

  PlayWhile([&] {
    ASSERT_TRUE(WaitForTime("00:00:01"));
    EXPECT_GT(LitPercent(Pane()), 30);
    EXPECT_EQ(window_->RowStatus(row), "Ready");  // a DVD preview leaves the status alone
    window_->RunCommand("pause");
    EXPECT_EQ(window_->RowStatus(row), "Pause");
  });
  EXPECT_EQ(window_->RowStatus(row), "Pause");
  EXPECT_EQ(PlayTime(), "00:00:00");
}

// A disc image previews as its folder does: the address names the image.
TEST_F(PreviewWindowE2e, ATitleOfADiscImagePlays) {
  window_ = std::make_unique<TFmMain>(TServices{dialogs_, shell_, FP_BIN_DIR, "framepress-dvd"});
  window_->show();
  const std::string image = fixtures::DvdFolder("two_sets.iso");
  dialogs_.AnswerChooseFolder(image);
  window_->RunCommand("dvdopen");
  ASSERT_EQ(RowCount(window_->lv), 2);
  window_->lv->clearSelection();
  ListRow(window_->lv, 1)->setSelected(true);
  EXPECT_EQ(window_->PreviewItem(1).source,
            "vts://02*0*" + std::to_string(window_->dvd.items[1].end_sector) + "*0x80*0*/" + image);
  PlayWhile([&] {
    ASSERT_TRUE(WaitForTime("00:00:01"));
    EXPECT_GT(LitPercent(Pane()), 30);
  });
  EXPECT_EQ(Text(window_->held.hint).indexOf("Cannot play"), -1)
      << Text(window_->held.hint).toStdString();
}

// A phone's portrait clip, stored lying down, plays upright: a tall picture
// between dark sides, where the stored one would fill the pane's width.
TEST_F(PreviewWindowE2e, APortraitPhoneClipPlaysUpright) {
  AddAndSelect("portrait_90.mp4");
  PlayWhile([&] {
    QImage pane;
    auto lit = [&](int x) {
      int n = 0;
      for (int y = 0; y < pane.height(); ++y) n += qGray(pane.pixel(x, y)) > 100;
      return n;
    };
    // The picture shows; then it is upright for good.
    ASSERT_TRUE(PumpEventsUntil(
        [&] {
          pane = Pane().convertToFormat(QImage::Format_RGB32);
          return LitPercent(pane) > 10 && lit(pane.width() / 10) == 0;
        },
        5000));
    PumpEventsUntil([] { return false; }, 300);
    pane = Pane().convertToFormat(QImage::Format_RGB32);
    const int w = pane.width();
    EXPECT_EQ(lit(w / 10), 0) << "the left side shows picture";
    EXPECT_EQ(lit(w - 1 - w / 10), 0) << "the right side shows picture";
    EXPECT_GT(lit(w / 2), pane.height() / 2);
  });
}

}  // namespace
}  // namespace fp
