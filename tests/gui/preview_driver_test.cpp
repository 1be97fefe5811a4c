// The preview driver over a player that the test scripts: the commands and
// their guards, the position callback's arithmetic, the seek and the stop at
// the item's end.
#include "preview/preview_driver.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <QWidget>
#include <map>

#include "platform/tthread.h"

namespace fp {
namespace {

// Records every call; Play runs the test's script, as if playing.
class FakePlayer : public IPreviewLibrary {
 public:
  // Records the pane's size, which is why the expected call lists begin with the 176x137 the
  // fixture gives the pane.
  void InitPreviewWindow(QWidget*, int width, int height) override {
    Call("Init " + std::to_string(width) + "x" + std::to_string(height));
  }
  // Keeps the driver's position callback so that Report and the position cases can feed it
  // positions as if the player were reporting them.
  void SetEventFuntion(std::function<void(double)> callback) override {
    Call("SetEventFuntion");
    this->callback = std::move(callback);
  }
  void Seek(int seconds) override { Call("Seek " + std::to_string(seconds)); }
  // The script in during_play runs inside Play, so whatever it does happens while the driver is
  // still in its Play call, with the preview counting as playing. A non-empty play_error is handed
  // back as the reason the play failed.
  std::string Play(const char* source) override {
    Call(std::string("Play ") + source);
    if (during_play) during_play();
    return play_error;
  }
  void Pause() override { Call("Pause"); }
  void Stop() override { Call("Stop"); }
  void DestroyPreviewWindow() override { Call("Destroy"); }
  void ChooseSubPicture(int id) override { Call("ChooseSubPicture " + std::to_string(id)); }

  // Public so that the fixture's host callbacks can log status, time and bar changes into the same
  // list, keeping display updates and player calls in one order.
  void Call(const std::string& what) { calls.push_back(what); }

  std::vector<std::string> calls;
  std::function<void(double)> callback;
  std::function<void()> during_play;
  std::string play_error;
};

class PreviewDriverTest : public ::testing::Test {
 protected:
  // Every host callback both stores its value in a field and logs it through player_.Call, so a
  // test can check the state as well as the order of steps.
  PreviewDriverTest() {
    pane_.resize(176, 137);
    // timer1_ is the driver's end timer; the short interval lets it fire well within the 2000 ms
    // the end tests pump events for.
    timer1_.setInterval(10);
    TPreviewHost host;
    host.state = &state_;
    host.pane = &pane_;
    host.end_timer = &timer1_;
    host.file_mode = [this] { return file_mode_; };
    host.selected_row = [this] { return selected_; };
    // The row is ignored, so every row plays item_; tests switch between file and DVD rows by
    // replacing item_.
    host.item_of = [this](int) { return item_; };
    host.set_status = [this](int row, const QString& text) {
      status_[row] = text.toStdString();
      player_.Call("status " + text.toStdString());
    };
    host.set_play_time = [this](const QString& text) {
      play_time_ = text.toStdString();
      player_.Call("time " + play_time_);
    };
    host.set_play_bar = [this](int position) {
      bar_ = position;
      player_.Call("bar " + std::to_string(position));
    };
    host.play_bar_position = [this] { return bar_; };
    host.warn = [this](const std::string& text) { warnings_.push_back(text); };
    host.hint = [this](const std::string& text) { hint_ = text; };
    // driver_ is the last member, so it is destroyed before player_ and the fields its host
    // callbacks write to.
    driver_ = std::make_unique<TPreviewDriver>(std::move(host), player_);
  }

  // Plays row 1 with the script running inside Play.
  void PlayWith(std::function<void()> script) {
    // The script stays set after this play, so a later PlayCommand in the same test runs it again.
    player_.during_play = std::move(script);
    driver_->PlayCommand();
  }

  // What the display was told while the script ran.
  std::vector<std::string> ShownSince(size_t first) const {
    std::vector<std::string> shown;
    for (size_t i = first; i < player_.calls.size(); ++i)
      if (player_.calls[i].starts_with("time ") || player_.calls[i].starts_with("bar "))
        shown.push_back(player_.calls[i]);
    return shown;
  }

  // Needs a play to have set callback first; calling an empty std::function throws
  // std::bad_function_call.
  void Report(std::initializer_list<double> positions) {
    for (double p : positions) player_.callback(p);
  }

  TPlayState state_;
  QWidget pane_;
  QTimer timer1_;
  FakePlayer player_;
  bool file_mode_ = true;
  int selected_ = 1;
  // A duration of 00:01:40 is 100 s. The bar's scale is 10000, so each second moves it by 100.
  TPreviewItem item_{"/clips/a.mp4", "00:01:40", "a.mp4"};
  std::map<int, std::string> status_;
  std::string play_time_ = "00:00:00";
  int bar_ = 0;
  std::vector<std::string> warnings_;
  std::string hint_;
  std::unique_ptr<TPreviewDriver> driver_;
};

TEST_F(PreviewDriverTest, AFilePreviewRunsItsStepsInOrder) {
  PlayWith([this] {
    EXPECT_TRUE(state_.playing);
    EXPECT_EQ(status_[1], "Play");
  });
  // After Play returns, the window is destroyed, bar and time are reset and the row's status
  // becomes Stop. A file row seeks to 0 before it plays.
  const std::vector<std::string> expected = {"Init 176x137", "SetEventFuntion",   "Seek 0",
                                             "status Play",  "Play /clips/a.mp4", "Destroy",
                                             "bar 0",        "time 00:00:00",     "status Stop"};
  EXPECT_EQ(player_.calls, expected);
  EXPECT_FALSE(state_.playing);
  EXPECT_FALSE(state_.paused);
  EXPECT_EQ(hint_, "");
}

TEST_F(PreviewDriverTest, ADvdPreviewNeitherSeeksNorWritesItsStatusButPauseDoes) {
  file_mode_ = false;
  item_ = {"vts://01*0*2000*0x80*0*//dvd", "00:00:09", "Title_01"};
  PlayWith([this] {
    driver_->PauseCommand();
    EXPECT_EQ(status_[1], "Pause");
  });
  // No Seek comes before Play and no Play or Stop status is written, yet Pause still writes its
  // status.
  const std::vector<std::string> expected = {
      "Init 176x137", "SetEventFuntion", "Play vts://01*0*2000*0x80*0*//dvd",
      "Pause",        "status Pause",    "Destroy",
      "bar 0",        "time 00:00:00"};
  EXPECT_EQ(player_.calls, expected);
}

// A subtitle chosen for the playing DVD row shows at once; another row's
// choice, or one made with nothing playing, waits for its own Play.
TEST_F(PreviewDriverTest, ASubtitleChosenForThePlayingDvdRowShowsAtOnce) {
  file_mode_ = false;
  item_ = {"vts://01*0*2000*0x80*0*//dvd", "00:00:09", "Title_01"};
  // Made with nothing playing, so nothing is sent. Inside the script, 0x21 is sent as 33, row 2 is
  // ignored, and both "0" and "bad" are sent as 0.
  driver_->SubtitleChosen(1, "0x20");
  PlayWith([this] {
    driver_->SubtitleChosen(1, "0x21");
    driver_->SubtitleChosen(2, "0x22");
    driver_->SubtitleChosen(1, "0");
    driver_->SubtitleChosen(1, "bad");
  });
  driver_->SubtitleChosen(1, "0x20");
  std::vector<std::string> chosen;
  for (const std::string& call : player_.calls)
    if (call.starts_with("ChooseSubPicture")) chosen.push_back(call);
  EXPECT_EQ(chosen, (std::vector<std::string>{"ChooseSubPicture 33", "ChooseSubPicture 0",
                                              "ChooseSubPicture 0"}));
  // A file row's tracks are its own business.
  file_mode_ = true;
  player_.calls.clear();
  PlayWith([this] { driver_->SubtitleChosen(1, "0x20"); });
  for (const std::string& call : player_.calls) EXPECT_FALSE(call.starts_with("ChooseSubPicture"));
}

TEST_F(PreviewDriverTest, PlayIsGuarded) {
  // With no row selected the converting guard never runs, so no warning is given. Once row 0 is
  // selected, it warns.
  selected_ = -1;
  state_.converting = true;
  driver_->PlayCommand();
  EXPECT_TRUE(player_.calls.empty());
  EXPECT_TRUE(warnings_.empty());  // no row: nothing at all

  selected_ = 0;
  driver_->PlayCommand();
  EXPECT_TRUE(player_.calls.empty());
  EXPECT_EQ(warnings_, std::vector<std::string>{"Please first stop convert!"});
}

TEST_F(PreviewDriverTest, PlayDuringAPreviewResumesItAndStartsNoOther) {
  PlayWith([this] {
    driver_->PauseCommand();
    EXPECT_TRUE(state_.paused);
    const size_t before = player_.calls.size();
    driver_->PlayCommand();
    // A second Play toggles the player's pause and writes the Play status; no new Play call is
    // made.
    const std::vector<std::string> resumed = {"Pause", "status Play"};
    EXPECT_EQ(std::vector<std::string>(player_.calls.begin() + before, player_.calls.end()),
              resumed);
    EXPECT_FALSE(state_.paused);
  });
}

TEST_F(PreviewDriverTest, StoppingAPausedPreviewLeavesTheNextOneUnpaused) {
  PlayWith([this] { driver_->PauseCommand(); });
  // The paused flag is cleared when a paused preview ends, so the next preview starts unpaused.
  EXPECT_FALSE(state_.paused);
  EXPECT_EQ(status_[1], "Stop");
  PlayWith([this] {
    EXPECT_FALSE(state_.paused);
    driver_->PauseCommand();
    EXPECT_TRUE(state_.paused);
    EXPECT_EQ(status_[1], "Pause");
  });
}

TEST_F(PreviewDriverTest, StopAndPauseWithNothingPlaying) {
  driver_->StopCommand();
  driver_->PauseCommand();
  // Stop reaches the player even with nothing playing; Pause does nothing then.
  EXPECT_EQ(player_.calls, std::vector<std::string>{"Stop"});
  EXPECT_FALSE(state_.playing);
  EXPECT_FALSE(state_.paused);
  EXPECT_TRUE(status_.empty());
}

TEST_F(PreviewDriverTest, AFailedPlaySaysWhyAndCleansUp) {
  for (bool file_mode : {true, false}) {
    file_mode_ = file_mode;
    item_.name = "notes.txt";
    player_.play_error = "unrecognized file format";
    play_time_ = "00:00:07";
    bar_ = 700;
    driver_->PlayCommand();
    EXPECT_EQ(hint_, "Cannot play notes.txt: unrecognized file format");
    EXPECT_EQ(play_time_, "00:00:00");
    EXPECT_EQ(bar_, 0);
    EXPECT_FALSE(state_.playing);
    // For a file row the Stop status is written last; a DVD row writes no status, so its last call
    // is the time reset.
    EXPECT_EQ(player_.calls.back(), file_mode ? "status Stop" : "time 00:00:00");
  }
}

TEST_F(PreviewDriverTest, ADvdRowWithoutAnAddressIsReported) {
  file_mode_ = false;
  item_ = {"", "00:00:09", "Title_01"};
  driver_->PlayCommand();
  // The row is reported by its name and Play is never called.
  EXPECT_EQ(hint_, "Cannot play Title_01: the row has no DVD address");
  EXPECT_FALSE(state_.playing);
}

// The callback's arithmetic: the display changes only with the whole second,
// relative to the first position above 0, halves rounding to even.
TEST_F(PreviewDriverTest, PositionsShowWholeSecondsFromTheStartOffset) {
  struct TCase {
    const char* name;
    std::string duration;
    std::vector<double> positions;
    std::vector<std::string> shown;
  };
  // In these cases positions count as rounded to whole seconds with halves going to even, less the
  // first position above 0. With offset 13, 14.5 gives 14 - 13 = 1 and 15.5 gives 16 - 13 = 3. An
  // offset of 0.3 counts as 0, so 50 shows 50 s and bar 50 * 10000 / 100 = 5000. For 3 s, one
  // second gives 10000 / 3, which is 3333. An empty or unreadable duration moves only the time.
  const TCase cases[] = {
      {"zero_leaves_the_offset_pending", "00:01:40", {0, 12.6}, {}},
      {"fractions_of_the_same_second",
       "00:01:40",
       {13, 13.2, 13.4, 14.5},
       {"time 00:00:01", "bar 100"}},
      {"half_rounds_to_even_upwards", "00:01:40", {13, 15.5}, {"time 00:00:03", "bar 300"}},
      {"slider_on_its_scale", "00:01:40", {0.3, 50}, {"time 00:00:50", "bar 5000"}},
      {"slider_rounds_to_nearest", "00:00:03", {0.2, 1}, {"time 00:00:01", "bar 3333"}},
      {"hours_are_not_limited", "", {0.4, 3725}, {"time 01:02:05"}},
      {"unknown_duration_leaves_the_slider",
       "xx:yy",
       {1, 2.4, 3},
       {"time 00:00:01", "time 00:00:02"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    item_.duration = c.duration;
    size_t first = 0;
    PlayWith([&] {
      first = player_.calls.size();
      for (double p : c.positions) player_.callback(p);
      EXPECT_EQ(ShownSince(first), c.shown);
    });
  }
}

TEST_F(PreviewDriverTest, TheSeekTakesTheBarAndHoldsTheSliderAWhile) {
  PlayWith([this] {
    // The offset is 0.3, so 50 shows bar 5000.
    Report({0.3, 50});
    EXPECT_EQ(bar_, 5000);
    driver_->PlayBarMouseDown();
    EXPECT_TRUE(state_.seek_drag);
    // While the bar is dragged, the time follows the reports but the bar does not move.
    Report({51});  // the time follows, the slider stays with the pointer
    EXPECT_EQ(play_time_, "00:00:51");
    EXPECT_EQ(bar_, 5000);
    bar_ = 2500;
    driver_->PlayBarMouseUp();
    // Bar 2500 of 10000 on a 100 s item seeks to 25 s.
    EXPECT_EQ(player_.calls.back(), "Seek 25");
    Report({25});
    EXPECT_EQ(play_time_, "00:00:25");
    EXPECT_EQ(bar_, 2500);
    // seek_drag outlives the mouse-up for a while, then clears on its own. Only after that does
    // the bar follow the reports again: 26 s gives 2600.
    EXPECT_TRUE(PumpEventsUntil([this] { return !state_.seek_drag; }, 2000));
    Report({26});
    EXPECT_EQ(bar_, 2600);
  });
}

TEST_F(PreviewDriverTest, TheSeekAddsTheStartOffset) {
  PlayWith([this] {
    Report({12.6});
    bar_ = 5000;
    driver_->PlayBarMouseDown();
    driver_->PlayBarMouseUp();
    // The offset 12.6 counts as 13; bar 5000 is 50 s, and 50 + 13 = 63.
    EXPECT_EQ(player_.calls.back(), "Seek 63");
  });
}

TEST_F(PreviewDriverTest, TheBarDoesNotSeekWhenItMayNot) {
  struct TCase {
    const char* name;
    bool playing, file_mode, converting;
  };
  const TCase cases[] = {
      {"nothing_plays", false, true, false},
      {"dvd_edition", true, false, false},
      {"conversion_runs", true, true, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Resets the shared state so that one case's flags cannot leak into the next.
    state_ = {};
    state_.playing = c.playing;
    state_.converting = c.converting;
    file_mode_ = c.file_mode;
    player_.calls.clear();
    driver_->PlayBarMouseDown();
    driver_->PlayBarMouseUp();
    EXPECT_FALSE(state_.seek_drag);
    EXPECT_TRUE(player_.calls.empty());
  }
}

TEST_F(PreviewDriverTest, TheItemsEndArmsTimer1WhichStops) {
  item_.duration = "00:00:02";
  PlayWith([this] {
    // Offset 0.5 counts as 0, so the last report shows 2 s. Because the end check looks at the
    // time shown before each update, which was 1 s here, the timer is not armed yet.
    Report({0.5, 1, 2});
    EXPECT_FALSE(timer1_.isActive());  // the check looks at the time shown before
    Report({2.4});
    EXPECT_TRUE(timer1_.isActive());
    // When timer1_ fires it stops the player and stops itself.
    EXPECT_TRUE(PumpEventsUntil([this] { return player_.calls.back() == "Stop"; }, 2000));
    EXPECT_FALSE(timer1_.isActive());
  });
}

TEST_F(PreviewDriverTest, AnUnknownDurationPlaysToTheRealEnd) {
  // None of these durations can be read, so reaching any time at all never arms timer1_.
  for (const char* duration : {"", "garbage", "1:2:3"}) {
    item_.duration = duration;
    PlayWith([this] {
      Report({0.5, 1, 2, 3, 40});
      EXPECT_FALSE(timer1_.isActive());
    });
  }
}

TEST_F(PreviewDriverTest, AStopArmedAtTheEndDoesNotOutliveItsPreview) {
  item_.duration = "00:00:01";
  // 1.2 comes after 1 s has been shown, so it arms timer1_; the preview ending when Play returns
  // must disarm it.
  PlayWith([this] { Report({0.4, 1, 1.2}); });
  EXPECT_FALSE(timer1_.isActive());
}

}  // namespace
}  // namespace fp
