// A title with an angle block in the DVD edition's list: its row tells its
// angles, the hidden angle is no chapter, and the row's Angle list chooses
// what the job plays.
#include "fixtures/angle_disc.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QTreeView>
#include <string>
#include <vector>

#include "convert/dvd_job.h"
#include "main_window_support.h"
#include "common/list_rows.h"

namespace fp {
namespace {

using fp::testing::DoubleClickRow;
using fp::testing::ListRow;
using fp::testing::RowCount;

using testing::TRecordingMain;
using TTexts = std::vector<std::string>;

class TDvdMain : public TRecordingMain {
 public:
  using TRecordingMain::TRecordingMain;
  void Click(int row) {
    lv->clearSelection();
    ListRow(lv, row)->setSelected(true);
  }

 protected:
  void AddDvd() override { TFmMain::AddDvd(); }
  void SwitchView() override { TFmMain::SwitchView(); }
};

class AngleDiscList : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = std::make_unique<TDvdMain>(dialogs_, shell_, "framepress-dvd");
    window_->show();
    ASSERT_TRUE(window_->ApplyProfile(112));
    dialogs_.AnswerChooseFolder(fixtures::AngleDisc());
    window_->RunCommand("dvdopen");
  }

  TTexts Captions() {
    TTexts texts;
    for (int row = 0; row < RowCount(window_->lv); ++row)
      texts.push_back(ListRow(window_->lv, row)->text(0).toStdString());
    return texts;
  }

  TTexts Angles() {
    TTexts texts;
    for (int k = 0; k < window_->cb_angle->count(); ++k)
      texts.push_back(window_->cb_angle->itemText(k).toStdString());
    return texts;
  }

  FakeDialogs dialogs_;
  FakeShell shell_;
  std::unique_ptr<TDvdMain> window_;
};

TEST_F(AngleDiscList, ARowOffersItsAnglesAndPlaysTheOneChosen) {
  EXPECT_EQ(Captions(), TTexts({"Title_01 (2 angles)"}));
  EXPECT_EQ(ListRow(window_->lv, 0)->text(2).toStdString(), "00:00:12");
  window_->Click(0);
  ASSERT_TRUE(window_->cb_angle->isVisible());
  EXPECT_EQ(Angles(), TTexts({"Angle 1", "Angle 2"}));
  EXPECT_EQ(window_->cb_angle->currentIndex(), 0);

  TConvertInfo& title = window_->dvd.items[0];
  const TConvertInfo first = title;
  window_->cb_angle->setCurrentIndex(1);
  EXPECT_EQ(title.angle, 2);
  // Angle 2's cell, then the chapter after the block, which follows it on
  // the disc: one run, the first angle's cell left out.
  EXPECT_TRUE(title.runs.empty());
  EXPECT_GT(title.start_sector, first.start_sector);
  EXPECT_EQ(title.end_sector, first.end_sector);
  const int32_t second_start = title.start_sector;
  // The output is named by the caption alone.
  EXPECT_EQ(window_->queue.Item(0).caption, "Title_01");

  window_->RunCommand("chapter");
  EXPECT_EQ(Captions(), TTexts({"Title_01 (2 angles)", "  Chapter_01 (2 angles)", "  Chapter_02"}))
      << "the hidden angle's cell is no chapter";
  window_->Click(2);
  EXPECT_FALSE(window_->cb_angle->isVisible()) << "a chapter without a block has no angles";
  window_->Click(1);
  EXPECT_TRUE(window_->cb_angle->isVisible());
  window_->cb_angle->setCurrentIndex(1);
  const TConvertInfo& chapter = window_->dvd.items[1];
  EXPECT_EQ(chapter.angle, 2);
  EXPECT_EQ(chapter.start_sector, second_start);
  EXPECT_EQ(chapter.end_sector + 1, window_->dvd.items[2].start_sector);
  EXPECT_TRUE(chapter.runs.empty());
}

}  // namespace
}  // namespace fp
