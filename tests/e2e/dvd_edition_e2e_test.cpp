// The DVD edition as a user drives it: a generated disc listed through Add
// DVD, items ticked, tracks chosen, converted with the real register.dat,
// and the results played back with ffprobe and ffmpeg.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <filesystem>
#include <fstream>

#include "app/fm_main.h"
#include "encoder_support.h"
#include "fixtures/dvd_fixture.h"
#include "fixtures/fixtures.h"
#include "common/fake_dialogs.h"
#include "common/fake_shell.h"
#include "common/list_rows.h"

namespace fp::e2e {
namespace {

using fp::testing::DoubleClickRow;
using fp::testing::ListRow;
using fp::testing::RowCount;

namespace fs = std::filesystem;

// Mean grey level inside the subtitle's box, its blurred edges left out.
double BoxMean(const std::string& frame) {
  if (frame.empty()) return -1;
  const fixtures::TBox& b = fixtures::kSubtitleBox;
  double sum = 0;
  int count = 0;
  for (int y = b.y + 8; y < b.y + b.height - 8; ++y)
    for (int x = b.x + 8; x < b.x + b.width - 8; ++x, ++count)
      sum += static_cast<unsigned char>(frame[static_cast<size_t>(y) * 720 + x]);
  return sum / count;
}

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class DvdEditionE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = std::make_unique<TFmMain>(TServices{dialogs_, shell_, FP_BIN_DIR, "framepress-dvd"});
    window_->show();
    ASSERT_TRUE(window_->ApplyProfile(104));  // AVI: Xvid, MP3
    window_->cb_size->setCurrentIndex(1);     // 320x240: quick
    folder_ = out_.path().toStdString() + "/converted";
    window_->ed_output->setText(QString::fromStdString(folder_));
    dialogs_.AnswerChooseFolder(fixtures::DvdFolder("two_sets"));
    window_->RunCommand("dvdopen");
    ASSERT_EQ(RowCount(window_->lv), 2);
  }

  void Check(const std::vector<int>& rows) {
    for (int row = 0; row < RowCount(window_->lv); ++row) {
      const bool on = std::find(rows.begin(), rows.end(), row) != rows.end();
      ListRow(window_->lv, row)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    }
  }

  void Click(int row) {
    window_->lv->clearSelection();
    ListRow(window_->lv, row)->setSelected(true);
  }

  std::vector<std::string> Statuses() {
    std::vector<std::string> statuses;
    for (int row = 0; row < RowCount(window_->lv); ++row)
      statuses.push_back(window_->RowStatus(row).toStdString());
    return statuses;
  }

  std::string Details(int row) { return window_->RowDetails(row).join('\n').toStdString(); }

  QTemporaryDir out_;
  std::string folder_;
  FakeDialogs dialogs_;
  FakeShell shell_;
  std::unique_ptr<TFmMain> window_;
};

TEST_F(DvdEditionE2e, CheckedItemsConvertWithTheirOwnTracks) {
  window_->state.finish_action = 1;
  // Stretched, the subtitle's box stays where the disc draws it.
  window_->keep_shape = false;
  window_->RunCommand("chapter");
  ASSERT_EQ(RowCount(window_->lv), 7);
  // Title_01 with Chapter_01..03, then Title_05 of the second title set.
  Check({1, 2, 4});
  Click(1);
  window_->cb_subtitle->setCurrentIndex(1);  // English: burnt in
  Click(2);
  window_->cb_audio->setCurrentIndex(1);  // German, MPEG audio
  fs::create_directories(folder_);
  std::ofstream(folder_ + "/Chapter_02.avi") << "mine";

  window_->RunCommand("converter");
  ASSERT_TRUE(PumpEventsUntil([&] { return !window_->state.converting; }, 240000));
  EXPECT_EQ(Statuses(), std::vector<std::string>(
                            {"Ready", "Finish", "Finish", "Ready", "Finish", "Ready", "Ready"}))
      << Details(1) << Details(2) << Details(4);
  EXPECT_EQ(Names(folder_), std::vector<std::string>({"Chapter_01.avi", "Chapter_02.avi",
                                                      "Chapter_02_1.avi", "Title_05.avi"}));
  std::ifstream mine(folder_ + "/Chapter_02.avi");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(mine), {}), "mine");

  const std::string chapter1 = folder_ + "/Chapter_01.avi";
  const std::string chapter2 = folder_ + "/Chapter_02_1.avi";
  const std::string title5 = folder_ + "/Title_05.avi";
  for (const std::string& path : {chapter1, chapter2}) EXPECT_NEAR(Duration(path), 3, 0.5) << path;
  EXPECT_NEAR(Duration(title5), 6, 0.5);
  EXPECT_EQ(Ffprobe(chapter1, "v:0", "stream=codec_name,width"),
            (std::map<std::string, std::string>{{"codec_name", "mpeg4"}, {"width", "320"}}));
  // Each title set's tones: 440 Hz English and 880 Hz German in the first,
  // 660 Hz French in the second.
  EXPECT_NEAR(ToneHz(chapter1), 440, 30);
  EXPECT_NEAR(ToneHz(chapter2), 880, 30);
  EXPECT_NEAR(ToneHz(title5), 660, 30);
  // The subtitle (a white box from 1 s to 5 s of the title) shows where chosen.
  EXPECT_GT(BoxMean(Frame(chapter1, 2.0)), 200);
  EXPECT_LT(BoxMean(Frame(chapter2, 0.5)), 180);
  EXPECT_EQ(shell_.calls, std::vector<std::string>{"OpenFolder:" + folder_});
}

// Items side by side, three at once on any machine: every checked item
// whole, and the two titles' Chapter_01, started together, in files of
// their own with their own sound.
TEST_F(DvdEditionE2e, ItemsSideBySideConvertWhole) {
  window_->RunCommand("chapter");
  ASSERT_EQ(RowCount(window_->lv), 7);
  Check({1, 2, 5, 6});  // Chapter_01 and _02 of Title_01, then of Title_05
  window_->jobs_at_once = 3;
  window_->state.finish_action = 1;
  window_->RunCommand("converter");
  ASSERT_TRUE(PumpEventsUntil(
      [&] { return !window_->state.converting && !window_->JobsRunning(); }, 240000));
  EXPECT_EQ(Statuses(), std::vector<std::string>(
                            {"Ready", "Finish", "Finish", "Ready", "Ready", "Finish", "Finish"}))
      << Details(1) << Details(2) << Details(5) << Details(6);
  EXPECT_EQ(Names(folder_), std::vector<std::string>({"Chapter_01.avi", "Chapter_01_1.avi",
                                                      "Chapter_02.avi", "Chapter_02_1.avi"}));
  for (const std::string& name : Names(folder_))
    EXPECT_NEAR(Duration(folder_ + "/" + name), 3, 0.5) << name;
  EXPECT_NEAR(ToneHz(folder_ + "/Chapter_01.avi"), 440, 30);
  EXPECT_NEAR(ToneHz(folder_ + "/Chapter_01_1.avi"), 660, 30);
  EXPECT_EQ(shell_.calls, std::vector<std::string>{"OpenFolder:" + folder_});
}

// A disc image converts as its folder does: the address names the image.
TEST_F(DvdEditionE2e, ATitleOfADiscImageConverts) {
  const std::string image = fixtures::DvdFolder("two_sets.iso");
  dialogs_.AnswerChooseFolder(image);
  window_->RunCommand("dvdopen");
  ASSERT_EQ(RowCount(window_->lv), 2);
  Check({1});
  window_->RunCommand("converter");
  ASSERT_TRUE(PumpEventsUntil([&] { return !window_->state.converting; }, 120000));
  EXPECT_EQ(Statuses(), std::vector<std::string>({"Ready", "Finish"})) << Details(1);
  EXPECT_EQ(window_->job.input.substr(window_->job.input.size() - image.size() - 2), "*/" + image);
  const std::string title = folder_ + "/Title_02.avi";
  EXPECT_NEAR(Duration(title), 6, 0.5);
  EXPECT_NEAR(ToneHz(title), 660, 30);
}

// An encrypted disc read without decryption lists, and its job fails with
// the reason, never "Finish", and leaves no file.
TEST_F(DvdEditionE2e, AnEncryptedDiscIsToldNotConverted) {
  dialogs_.AnswerChooseFolder(fixtures::DvdFolder("colours_scrambled"));
  window_->RunCommand("dvdopen");
  ASSERT_EQ(RowCount(window_->lv), 1);
  EXPECT_EQ(ListRow(window_->lv, 0)->text(2).toStdString(), "00:00:12");
  window_->RunCommand("converter");
  ASSERT_TRUE(PumpEventsUntil([&] { return !window_->state.converting; }, 120000));
  EXPECT_EQ(Statuses(), std::vector<std::string>({"Failed"}));
  const QStringList details = window_->RowDetails(0);
  ASSERT_FALSE(details.isEmpty());
  EXPECT_NE(details.last().toStdString().find("the disc is encrypted and cannot be read on this "
                                              "system: "),
            std::string::npos)
      << Details(0);
  EXPECT_TRUE(!fs::exists(folder_) || Names(folder_).empty());
}

TEST_F(DvdEditionE2e, NothingCheckedConvertsNothingAndStillEndsTheQueue) {
  window_->state.finish_action = 2;
  Check({});
  window_->RunCommand("converter");
  EXPECT_FALSE(window_->state.converting);
  EXPECT_EQ(Statuses(), std::vector<std::string>({"Ready", "Ready"}));
  EXPECT_EQ(shell_.calls, std::vector<std::string>{"PowerOff"});
  EXPECT_FALSE(fs::exists(folder_ + "/Title_01.avi"));
}

TEST_F(DvdEditionE2e, StopLeavesNoProcessAndNoHalfFile) {
  window_->ApplyProfile(122);  // H.264: slow enough to stop midway
  window_->cb_size->setCurrentIndex(window_->cb_size->count() - 1);
  Check({0});
  window_->RunCommand("converter");
  ASSERT_TRUE(window_->Runner().JobRunning());
  // Real progress, not the creep.
  ASSERT_TRUE(PumpEventsUntil([&] { return !window_->Timer2->isActive(); }, 60000))
      << Statuses()[0];
  const std::vector<fixtures::TProcessId> processes = fixtures::ProcessesWith(folder_);
  ASSERT_FALSE(processes.empty());
  window_->RunCommand("stopconverter");
  EXPECT_EQ(Statuses(), std::vector<std::string>({"Stop", "Ready"}));
  EXPECT_FALSE(window_->state.converting);
  ASSERT_TRUE(PumpEventsUntil([&] { return !window_->Runner().JobRunning(); }, 10000));
  for (const fixtures::TProcessId& process : processes)
    EXPECT_TRUE(PumpEventsUntil([&] { return !fixtures::ProcessAlive(process); }, 3000))
        << fixtures::Describe(process);
  EXPECT_EQ(Names(folder_), std::vector<std::string>{});
  EXPECT_TRUE(shell_.calls.empty());
}

}  // namespace
}  // namespace fp::e2e
