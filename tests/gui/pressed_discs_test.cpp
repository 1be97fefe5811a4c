// Discs as they are pressed, in the DVD edition's list: a chapter of two
// cells is one row, every title set shows its own picture size, and a
// long-play disc lists every title and chapter, by Add DVD and by Add IFO.
#include "fixtures/pressed_discs.h"

#include <gtest/gtest.h>

#include <QTreeView>
#include <string>
#include <vector>

#include "main_window_support.h"
#include "common/list_rows.h"

namespace fp {
namespace {

using fp::testing::DoubleClickRow;
using fp::testing::ListRow;
using fp::testing::RowCount;

using testing::TRecordingMain;
using TTexts = std::vector<std::string>;

// The DVD operations for real; the rest recorded.
class TDvdMain : public TRecordingMain {
 public:
  using TRecordingMain::TRecordingMain;

 protected:
  void AddDvd() override { TFmMain::AddDvd(); }
  void AddIfo() override { TFmMain::AddIfo(); }
  void SwitchView() override { TFmMain::SwitchView(); }
};

class PressedDiscsList : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = std::make_unique<TDvdMain>(dialogs_, shell_, "framepress-dvd");
    window_->show();
    ASSERT_TRUE(window_->ApplyProfile(112));
  }

  void AddDvd(const std::string& folder) {
    dialogs_.AnswerChooseFolder(folder);
    window_->RunCommand("dvdopen");
  }

  // Caption, size and time of every row.
  std::vector<TTexts> Rows() {
    std::vector<TTexts> rows;
    for (int row = 0; row < RowCount(window_->lv); ++row) {
      auto item = ListRow(window_->lv, row);
      rows.push_back(
          {item->text(0).toStdString(), item->text(1).toStdString(), item->text(2).toStdString()});
    }
    return rows;
  }

  // Every message box shown so far.
  TTexts Messages() const {
    TTexts texts;
    for (const auto& call : dialogs_.calls)
      if (call.kind == DialogKind::kInformation || call.kind == DialogKind::kWarning)
        texts.push_back(call.text);
    return texts;
  }

  FakeDialogs dialogs_;
  FakeShell shell_;
  std::unique_ptr<TDvdMain> window_;
};

// Chapter 1 is a red cell of 8 s and a green one of 4 s: one chapter of
// 12 s, not two of 8 and 4.
TEST_F(PressedDiscsList, AChapterOfTwoCellsIsOneRow) {
  AddDvd(fixtures::PressedDisc("two_cell_chapter"));
  window_->RunCommand("chapter");
  const std::vector<TTexts> rows = Rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], TTexts({"Title_01", "352x288", "00:00:20"}));
  EXPECT_EQ(rows[1], TTexts({"  Chapter_01", "352x288", "00:00:12"}));
  EXPECT_EQ(rows[2], TTexts({"  Chapter_02", "352x288", "00:00:08"}));
  const TConvertInfo& chapter = window_->dvd.items[1];
  EXPECT_EQ(chapter.start_sector, window_->dvd.items[0].start_sector);
  EXPECT_EQ(chapter.end_sector + 1, window_->dvd.items[2].start_sector);
  EXPECT_NEAR(chapter.play_seconds, 12.0, 1e-9);
  const std::vector<double>& starts = window_->dvd.items[0].chapter_starts;
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_NEAR(starts[1], 12.0, 1e-9);
}

TEST_F(PressedDiscsList, EveryTitleSetShowsItsOwnPictureSize) {
  AddDvd(fixtures::PressedDisc("three_sizes"));
  std::vector<TTexts> expected;
  for (int k = 0; k < 3; ++k)
    expected.push_back({"Title_0" + std::to_string(k + 1),
                        std::to_string(fixtures::kThreeSizes[k].width) + "x" +
                            std::to_string(fixtures::kThreeSizes[k].height),
                        "00:00:02"});
  EXPECT_EQ(Rows(), expected);
}

// At under 1 Mbit/s a 15 s title and 10 s chapters span a few hundred
// sectors each; they list all the same, from the disc and from the title
// set's own .ifo.
TEST_F(PressedDiscsList, ALongPlayDiscListsEveryTitleAndChapter) {
  const std::string disc = fixtures::PressedDisc("long_play");
  const std::vector<TTexts> titles = {{"Title_01", "352x480", "00:00:15"},
                                      {"Title_02", "352x480", "00:00:30"}};
  AddDvd(disc);
  EXPECT_EQ(Rows(), titles);

  dialogs_.AnswerOpenFiles({disc + "/VIDEO_TS/VTS_01_0.IFO"});
  window_->RunCommand("ifoopen");
  EXPECT_EQ(Rows(), titles);
  EXPECT_EQ(Messages(), TTexts()) << "the title set's .ifo is no invalid file";

  window_->RunCommand("chapter");
  const std::vector<TTexts> rows = Rows();
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[1][0], "  Chapter_01");
  EXPECT_EQ(rows[1][2], "00:00:15");
  EXPECT_EQ(rows[2][0], "Title_03");
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(rows[3 + k][0], "  Chapter_0" + std::to_string(k + 1));
    // dvdauthor starts chapters on picture groups: 10 s, give or take one.
    EXPECT_GE(rows[3 + k][2], "00:00:09") << k;
    EXPECT_LE(rows[3 + k][2], "00:00:10") << k;
  }
  for (const TConvertInfo& item : window_->dvd.items)
    EXPECT_LT(item.end_sector - item.start_sector,
              item.end_time - item.start_time > 20 ? 2000 : 1000)
        << "the disc is a long-play one";
}

}  // namespace
}  // namespace fp
