// The profile picker without a mouse: the arrows point at categories and
// entries as the pointer does, Return chooses, Escape and Tab close without
// choosing, and the focus goes back to where the picker was opened from.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <memory>

#include "profiles/picker.h"
#include "profiles/picker_shape.h"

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

// What a reader is told is focused: the one item of the picker whose state
// says so, by its name and its list's name. (The events that tell it are
// checked on a real accessibility bus by the e2e tests.)
std::pair<QString, QString> FocusedItem(const TProfilePicker& picker) {
  std::vector<QWidget*> images;
  for (int k = 1; k <= picker::kCategoryCount; ++k) images.push_back(picker.Category(k));
  for (int n = 1; n <= picker::kEntryCount; ++n)
    if (QWidget* entry = picker.Entry(n)) images.push_back(entry);
  std::pair<QString, QString> found;
  int count = 0;
  for (QWidget* image : images) {
    QAccessibleInterface* item = QAccessible::queryAccessibleInterface(image);
    if (!item->state().focused) continue;
    EXPECT_TRUE(item->state().selected) << item->text(QAccessible::Name).toStdString();
    found = {item->text(QAccessible::Name), item->parent()->text(QAccessible::Name)};
    ++count;
  }
  EXPECT_LE(count, 1) << "one item at a time";
  return found;
}

TEST_F(PickerKeysTest, TheArrowsMoveTheAccessibleFocusOverNamedItems) {
  Make();
  opener_->setFocus();
  applied_ = selected_ = 1;
  picker_->Open(1);
  using TItem = std::pair<QString, QString>;
  EXPECT_EQ(FocusedItem(*picker_), TItem("Video", "Profile categories"));
  const struct {
    Qt::Key key;
    TItem focused;
  } steps[] = {
      {Qt::Key_Down, {"Audio", "Profile categories"}},
      {Qt::Key_Right, {"AAC-Advanced Audio Coding(*.aac)", "Audio, page 1"}},
      {Qt::Key_Down, {"AC3-Dolby Dingtal AC-3(*.ac3)", "Audio, page 1"}},
      {Qt::Key_Left, {"Audio", "Profile categories"}},
      {Qt::Key_Escape, {}},
  };
  for (const auto& step : steps) {
    QTest::keyClick(QApplication::focusWidget(), step.key);
    const TItem got = FocusedItem(*picker_);
    EXPECT_EQ(got, step.focused) << got.first.toStdString() << " in " << got.second.toStdString();
  }
}

TEST_F(PickerKeysTest, EveryCategoryAndProfileHasARoleAndName) {
  Make();
  picker_->Open(1);
  QAccessibleInterface* column =
      QAccessible::queryAccessibleInterface(picker_->Category(1))->parent();
  ASSERT_NE(column, nullptr);
  EXPECT_EQ(column->role(), QAccessible::List);
  EXPECT_EQ(column->text(QAccessible::Name), "Profile categories");
  ASSERT_GE(column->childCount(), picker::kCategoryCount);
  for (const picker::TCategoryDef& category : picker::Categories()) {
    QAccessibleInterface* item = QAccessible::queryAccessibleInterface(picker_->Category(category.number));
    EXPECT_EQ(item->role(), QAccessible::ListItem) << category.caption;
    EXPECT_EQ(item->text(QAccessible::Name), QString::fromUtf8(category.caption));
    EXPECT_EQ(column->indexOfChild(item), category.number - 1) << category.caption;
  }
  // Every image a click can choose is a named list item; groups are called
  // as they read.
  for (int n = 1; n <= picker::kEntryCount; ++n) {
    QWidget* entry = picker_->Entry(n);
    if (!entry || !(picker::AnswersClick(n) || picker::IsGroupEntry(n))) continue;
    QAccessibleInterface* item = QAccessible::queryAccessibleInterface(entry);
    EXPECT_EQ(item->role(), QAccessible::ListItem) << n;
    EXPECT_FALSE(item->text(QAccessible::Name).isEmpty()) << n;
    EXPECT_EQ(item->parent()->role(), QAccessible::List) << n;
  }
  EXPECT_EQ(QAccessible::queryAccessibleInterface(picker_->Entry(2))->text(QAccessible::Name),
            "AVI Movie");
  EXPECT_EQ(QAccessible::queryAccessibleInterface(picker_->Entry(143))->text(QAccessible::Name),
            "MP4 - H.264 Video, AAC(*.mp4)");
  QAccessibleInterface* next = QAccessible::queryAccessibleInterface(picker_->PageSwitch("pl_video1"));
  EXPECT_EQ(next->role(), QAccessible::Button);
  EXPECT_EQ(next->text(QAccessible::Name), "Next page");
  QAccessibleInterface* icon = QAccessible::queryAccessibleInterface(picker_->im_mainico);
  EXPECT_EQ(icon->role(), QAccessible::Button);
  EXPECT_FALSE(icon->text(QAccessible::Name).isEmpty());
  picker_->Close();
}

}  // namespace
}  // namespace fp
