// DVD jobs through the main window with a fake encoder that records what it
// is asked: the source address of each checked item, its limit and output,
// the creep before the first progress line, and failed rows.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "convert/command_line.h"
#include "fixtures/dvd_fixture.h"
#include "main_window_support.h"
#include "common/list_rows.h"

namespace fp {
namespace {

using fp::testing::DoubleClickRow;
using fp::testing::ListRow;
using fp::testing::RowCount;

using testing::TRecordingMain;

class TDvdQueueMain : public TRecordingMain {
 public:
  using TRecordingMain::TRecordingMain;

 protected:
  void AddDvd() override { TFmMain::AddDvd(); }
  void SwitchView() override { TFmMain::SwitchView(); }
  void StartQueue() override { TFmMain::StartQueue(); }
  void StopQueue() override { TFmMain::StopQueue(); }
};

// Writes its arguments, one a line and "--" after them, beside itself;
// fails for the first title set, shows no progress for 2.5 s for Title_05,
// nor while a file "<output>.hold" is there.
constexpr const char* kFakeEncoder = R"(#!/bin/sh
for last; do :; done
printf '%s\n' "$@" -- >> "$(dirname "$0")/args.log"
case "$3" in
  vts://01*) printf 'Unknown encoder\r\n'; exit 1 ;;
esac
case "$last" in
  *Title_05*) sleep 2.5 ;;
esac
while [ -e "$last.hold" ]; do sleep 0.05; done
printf 'frame=1 time=3.00 bitrate=800.0kbits/s\r'
echo converted > "$last"
)";

class DvdJobsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const QString folder = program_.path();
    QFile::copy(QString(FP_BIN_DIR) + "/skn.skn", folder + "/skn.skn");
    QFile::copy(QString(FP_BIN_DIR) + "/profiles.qel", folder + "/profiles.qel");
    const std::string encoder = folder.toStdString() + "/register.dat";
    std::ofstream(encoder) << kFakeEncoder;
    chmod(encoder.c_str(), 0755);
    window_ = std::make_unique<TDvdQueueMain>(dialogs_, shell_, "framepress-dvd", folder);
    window_->show();
    out_folder_ = out_.path().toStdString() + "/out";
    window_->ed_output->setText(QString::fromStdString(out_folder_));
    dialogs_.AnswerChooseFolder(fixtures::DvdFolder("two_sets"));
    window_->RunCommand("dvdopen");
  }

  void Check(const std::vector<int>& rows) {
    for (int row = 0; row < RowCount(window_->lv); ++row) {
      const bool on = std::find(rows.begin(), rows.end(), row) != rows.end();
      ListRow(window_->lv, row)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    }
  }

  std::vector<std::string> Statuses() {
    std::vector<std::string> statuses;
    for (int row = 0; row < RowCount(window_->lv); ++row)
      statuses.push_back(window_->RowStatus(row).toStdString());
    return statuses;
  }

  bool WaitIdle() {
    return PumpEventsUntil(
        [&] { return !window_->state.converting && !window_->JobsRunning(); }, 20000);
  }

  // The arguments of each run of the encoder.
  std::vector<std::vector<std::string>> Runs() {
    std::ifstream log(program_.path().toStdString() + "/args.log");
    std::vector<std::vector<std::string>> runs(1);
    for (std::string line; std::getline(log, line);) {
      if (line == "--")
        runs.emplace_back();
      else
        runs.back().push_back(line);
    }
    runs.pop_back();
    return runs;
  }

  // The argument after name in a run.
  static std::string After(const std::vector<std::string>& run, const std::string& name) {
    auto at = std::find(run.begin(), run.end(), name);
    return at != run.end() && at + 1 != run.end() ? *(at + 1) : "";
  }

  QTemporaryDir program_, out_;
  std::string out_folder_;
  FakeDialogs dialogs_;
  FakeShell shell_;
  std::unique_ptr<TDvdQueueMain> window_;
};

TEST_F(DvdJobsTest, EachCheckedItemReadsItsOwnSectorsOfItsOwnTitleSet) {
  ASSERT_TRUE(window_->ApplyProfile(104));
  window_->RunCommand("chapter");
  // Title_01, Chapter_01..03, Title_05, Chapter_01..02
  Check({2, 4, 6});
  std::filesystem::create_directories(out_folder_);
  std::ofstream(out_folder_ + "/Title_05.avi") << "mine";
  window_->state.finish_action = 1;
  window_->RunCommand("converter");
  // Title_05 shows activity before its encoder reports any time.
  ASSERT_TRUE(PumpEventsUntil([&] { return window_->RowStatus(4) == "00.01%"; }, 10000))
      << window_->RowStatus(4).toStdString();
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(Statuses(), std::vector<std::string>(
                            {"Ready", "Ready", "Failed", "Ready", "Finish", "Ready", "Finish"}));
  EXPECT_TRUE(window_->RowDetails(2).join('\n').contains("Unknown encoder"));
  EXPECT_FALSE(window_->Timer2->isActive());
  EXPECT_EQ(shell_.calls, std::vector<std::string>{"OpenFolder:" + out_folder_});

  const std::string root = fixtures::DvdFolder("two_sets");
  const auto runs = Runs();
  ASSERT_EQ(runs.size(), 3u);
  const std::vector<TConvertInfo>& items = window_->dvd.items;
  // A chapter starts at its own cell, not at the start of its title.
  EXPECT_EQ(After(runs[0], "-i"), "vts://01*" + std::to_string(items[2].start_sector) + "*" +
                                      std::to_string(items[2].end_sector) + "*0x80*0*/" + root);
  EXPECT_GT(items[2].start_sector, 0);
  EXPECT_EQ(After(runs[0], "-t"), "00:00:03");
  EXPECT_EQ(runs[0].back(), out_folder_ + "/Chapter_02.avi");
  EXPECT_EQ(After(runs[1], "-i"),
            "vts://02*0*" + std::to_string(items[4].end_sector) + "*0x80*0*/" + root);
  EXPECT_EQ(After(runs[1], "-t"), "00:00:06");
  EXPECT_EQ(runs[1].back(), out_folder_ + "/Title_05_1.avi") << "Title_05.avi was there";
  EXPECT_EQ(After(runs[2], "-i"), "vts://02*" + std::to_string(items[6].start_sector) + "*" +
                                      std::to_string(items[6].end_sector) + "*0x80*0*/" + root);
  EXPECT_EQ(runs[2].back(), out_folder_ + "/Chapter_02.avi");
}

// Matroska keeps a title's chapters as markers: the encoder is told where
// they start. A chapter alone, or another container, is told none.
TEST_F(DvdJobsTest, ATitleIntoMatroskaIsToldWhereItsChaptersStart) {
  ASSERT_TRUE(window_->ApplyProfile(125));  // MKV: H.264, AAC
  Check({0, 1});
  window_->RunCommand("converter");
  ASSERT_TRUE(WaitIdle());
  ASSERT_TRUE(window_->ApplyProfile(104));  // AVI: Xvid, MP3
  Check({1});
  window_->RunCommand("converter");
  ASSERT_TRUE(WaitIdle());
  ASSERT_TRUE(window_->ApplyProfile(125));
  window_->RunCommand("chapter");
  Check({6});  // Title_05's Chapter_02
  window_->RunCommand("converter");
  ASSERT_TRUE(WaitIdle());

  const auto runs = Runs();
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_EQ(After(runs[0], "-chapters"), "0,3,6");
  EXPECT_EQ(After(runs[1], "-chapters"), "0,3");
  EXPECT_EQ(runs[1].back(), out_folder_ + "/Title_02.mkv");
  EXPECT_EQ(After(runs[2], "-chapters"), "");
  EXPECT_EQ(runs[2].back(), out_folder_ + "/Title_02.avi");
  EXPECT_EQ(After(runs[3], "-chapters"), "");
  EXPECT_EQ(runs[3].back(), out_folder_ + "/Chapter_02.mkv");
}

TEST_F(DvdJobsTest, ADiscProfilesCommandLine) {
  ASSERT_TRUE(window_->ApplyProfile(112));  // Video CD
  window_->cb_size->setCurrentIndex(window_->cb_size->findText("NTSC"));
  window_->cb_channel->setCurrentIndex(1);  // Stereo
  Check({0});
  window_->RunCommand("converter");
  ASSERT_TRUE(WaitIdle());
  const std::string root = fixtures::DvdFolder("two_sets");
  const int32_t end = window_->dvd.items[0].end_sector;
  EXPECT_EQ(JobCommandLine(window_->job),
            window_->job.encoder_path + " -y  -i vts://01*0*" + std::to_string(end) + "*0x80*0*/" +
                root + " -ac 2 -t 00:00:09  -target ntsc-vcd  " + out_folder_ + "/Title_01.mpg");
  // The fake refuses the first title set.
  EXPECT_EQ(Statuses(), std::vector<std::string>({"Failed", "Ready"}));
}

TEST_F(DvdJobsTest, StopDuringTheCreepMarksTheRowAndEndsTheQueue) {
  ASSERT_TRUE(window_->ApplyProfile(104));
  window_->RunCommand("chapter");
  Check({4, 5});
  window_->state.finish_action = 1;
  window_->RunCommand("converter");
  ASSERT_TRUE(window_->Timer2->isActive());
  window_->RunCommand("stopconverter");
  EXPECT_FALSE(window_->Timer2->isActive());
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(Statuses(), std::vector<std::string>(
                            {"Ready", "Ready", "Ready", "Ready", "Stop", "Ready", "Ready"}));
  EXPECT_TRUE(shell_.calls.empty());
}

// Items converting side by side creep each on their own: one item's first
// progress ends its creep, not the other's.
TEST_F(DvdJobsTest, ItemsSideBySideCreepEachOnTheirOwn) {
  ASSERT_TRUE(window_->ApplyProfile(104));
  window_->RunCommand("chapter");
  Check({4, 5, 6});  // Title_05, its Chapter_01 and Chapter_02
  std::filesystem::create_directories(out_folder_);
  for (const char* name : {"Title_05.avi.hold", "Chapter_01.avi.hold"})
    std::ofstream(out_folder_ + "/" + name) << "";
  window_->jobs_at_once = 2;
  window_->RunCommand("converter");
  ASSERT_TRUE(PumpEventsUntil(
      [&] { return window_->RowStatus(4) == "00.02%" && window_->RowStatus(5) == "00.02%"; },
      10000))
      << window_->RowStatus(4).toStdString() << " " << window_->RowStatus(5).toStdString();
  EXPECT_EQ(window_->RowStatus(6), "Ready");
  std::filesystem::remove(out_folder_ + "/Chapter_01.avi.hold");
  ASSERT_TRUE(PumpEventsUntil(
      [&] { return window_->RowStatus(5) == "Finish" && window_->RowStatus(6) == "Finish"; },
      10000));
  // Title_05 still waits for its first time, and still creeps.
  ASSERT_TRUE(window_->Timer2->isActive());
  const QString creep = window_->RowStatus(4);
  ASSERT_TRUE(creep.endsWith('%'));
  EXPECT_TRUE(PumpEventsUntil([&] { return window_->RowStatus(4) != creep; }, 10000));
  EXPECT_TRUE(window_->RowStatus(4).endsWith('%')) << window_->RowStatus(4).toStdString();
  std::filesystem::remove(out_folder_ + "/Title_05.avi.hold");
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(Statuses(), std::vector<std::string>(
                            {"Ready", "Ready", "Ready", "Ready", "Finish", "Finish", "Finish"}));
  EXPECT_FALSE(window_->Timer2->isActive());
}

}  // namespace
}  // namespace fp
