// The profile picker without a mouse: the arrows point at categories and
// entries as the pointer does, Return chooses, Escape and Tab close without
// choosing, and the focus goes back to where the picker was opened from.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <memory>

#include "profiles/picker.h"

namespace fp {
namespace {

class PickerKeysTest : public ::testing::Test {
 protected:
  void Make(const std::string& exe = "framepress") {
    window_.resize(750, 540);
    opener_ = new QLineEdit(&window_);
    window_.show();
    window_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    TPickerHost host;
    host.selected_profile = &selected_;
    host.selected_category = &category_;
    host.applied_profile = &applied_;
    host.video_page = &video_page_;
    host.audio_page = &audio_page_;
    host.sub_panel_offset = &offset_;
    host.converting = [] { return false; };
    host.apply_profile = [this](int n) {
      applied_calls_.push_back(n);
      applied_ = selected_ = n;
    };
    host.show_preview = [](bool) {};
    host.warn = [](const std::string&) {};
    host.error = [this](const std::string& text) { errors_.push_back(text); };
    picker_ = std::make_unique<TProfilePicker>(&window_, host, FP_BIN_DIR "/images", exe);
    picker_->LoadEntryImages();
  }

  // Opens the picker from a control that has the focus, and presses keys.
  void OpenAndPress(int applied, std::initializer_list<Qt::Key> keys) {
    opener_->setFocus();
    applied_ = selected_ = applied;
    picker_->Open(applied);
    for (Qt::Key key : keys) {
      QWidget* focus = QApplication::focusWidget();
      ASSERT_NE(focus, nullptr);
      ASSERT_NE(focus, opener_) << "the open picker holds the focus";
      QTest::keyClick(focus, key);
    }
  }

  QWidget window_;
  QLineEdit* opener_ = nullptr;
  int selected_ = -1, category_ = -1, applied_ = 0, offset_ = 220;
  bool video_page_ = true, audio_page_ = true;
  std::vector<int> applied_calls_;
  std::vector<std::string> errors_;
  std::unique_ptr<TProfilePicker> picker_;
};

TEST_F(PickerKeysTest, ArrowsPointAndReturnChooses) {
  Make();
  const struct {
    int applied;
    std::initializer_list<Qt::Key> keys;
    int chosen;  // 0: nothing
  } cases[] = {
      // From the video category down to the audio one, into its panel.
      {1, {Qt::Key_Down, Qt::Key_Right, Qt::Key_Down, Qt::Key_Return}, 16},
      // A group entry opens its sub-panel; Right goes into it.
      {1, {Qt::Key_Right, Qt::Key_Down, Qt::Key_Right, Qt::Key_Down, Qt::Key_Return}, 103},
      // Left goes back to the group entry; Return on a group goes into its sub-panel.
      {1,
       {Qt::Key_Right, Qt::Key_Down, Qt::Key_Right, Qt::Key_Left, Qt::Key_Down, Qt::Key_Enter,
        Qt::Key_Return},
       110},
      // Past the last entry of the first video page: on to the second page.
      {1,
       {Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down,
        Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return},
       8},
      // Escape and Tab close without choosing.
      {27, {Qt::Key_Right, Qt::Key_Down, Qt::Key_Escape}, 0},
      {27, {Qt::Key_Right, Qt::Key_Tab}, 0},
  };
  for (const auto& c : cases) {
    applied_calls_.clear();
    OpenAndPress(c.applied, c.keys);
    EXPECT_EQ(applied_calls_, c.chosen ? std::vector<int>{c.chosen} : std::vector<int>{})
        << "opened on " << c.applied;
    EXPECT_FALSE(picker_->IsOpen());
    EXPECT_EQ(QApplication::focusWidget(), opener_) << "the focus goes back";
    EXPECT_EQ(selected_, applied_) << "pointing by keys is not choosing";
    picker_->Close();
  }
  EXPECT_TRUE(errors_.empty());
}

TEST_F(PickerKeysTest, AnEditionsSinglePanelTakesTheArrows) {
  Make("framepress-ipod");
  OpenAndPress(1, {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return});
  EXPECT_EQ(applied_calls_, std::vector<int>{28});
}

}  // namespace
}  // namespace fp
