// The file edition as a user drives it: add a clip, pick a profile, convert
// with the real register.dat, and find the result in the output folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeView>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/fm_main.h"
#include "fixtures/clips.h"
#include "fixtures/fixtures.h"
#include "fixtures/processes.h"
#include "common/fake_dialogs.h"
#include "common/fake_shell.h"
#include "ui/log_window.h"
#include "common/list_rows.h"

namespace fp {
namespace {

using fp::testing::DoubleClickRow;
using fp::testing::ListRow;
using fp::testing::RowCount;

std::string FfprobeField(const std::string& path, const std::string& entries) {
  // The command goes through the shell, with the path in single quotes. nokey=1 prints only the
  // values, one per line, in the order of the streams and then the entries.
  const std::string command = "ffprobe -v error -show_entries " + entries +
                              " -of default=noprint_wrappers=1:nokey=1 '" + path + "'";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  // Stays empty when popen fails, and callers that parse a number check for that first.
  return out;
}

TEST(FileEditionE2e, AddConvertAndOpenTheFolder) {
  FakeDialogs dialogs;
  FakeShell shell;
  // The window reads its program files from FP_BIN_DIR. The dialogs and shell are fakes that
  // record each call and hand back answers queued beforehand.
  TFmMain window({dialogs, shell, FP_BIN_DIR, "framepress-e2e"});
  window.show();
  ASSERT_TRUE(dialogs.calls.empty());
  QTemporaryDir out;
  window.ed_output->setText(out.path() + "/converted");
  window.state.finish_action = 1;
  ASSERT_TRUE(window.ApplyProfile(104));  // AVI - XviD Movie

  dialogs.AnswerOpenFiles({fixtures::Clip("h264_aac.mp4"), fixtures::Clip("notes.txt"),
                           fixtures::Clip("mpeg4_mp3.avi")});
  window.RunCommand("openfiles");
  ASSERT_EQ(RowCount(window.lv), 2);  // the text file is no video
  EXPECT_EQ(ListRow(window.lv, 0)->text(1), "640x480");
  EXPECT_EQ(ListRow(window.lv, 0)->text(2), "00:00:05");
  EXPECT_TRUE(ListRow(window.lv, 0)->text(3).endsWith("MB"));

  window.cb_size->setCurrentIndex(1);  // 320x240 in the shipped catalogue
  const QString size = window.cb_size->currentText();
  window.RunCommand("converter");
  ASSERT_TRUE(PumpEventsUntil([&] { return !window.state.converting; }, 120000));
  EXPECT_EQ(window.RowStatus(0), "Finish") << window.RowDetails(0).join('\n').toStdString();
  EXPECT_EQ(window.RowStatus(1), "Finish") << window.RowDetails(1).join('\n').toStdString();

  const std::string first = out.path().toStdString() + "/converted/h264_aac.avi";
  ASSERT_TRUE(std::filesystem::exists(first));
  // The expected size comes from the combo text: the part before 'x' is the width, and the part
  // after it, up to any '(', is the height; "320x240" gives 320 and 240. The line for the mp3
  // audio stream follows the video lines.
  EXPECT_EQ(FfprobeField(first, "stream=codec_name,width,height"),
            "mpeg4\n" + size.section('x', 0, 0).toStdString() + "\n" +
                size.section('x', 1).section('(', 0, 0).toStdString() + "\nmp3\n");
  EXPECT_NEAR(std::stod(FfprobeField(first, "format=duration")), 5.0, 0.5);
  EXPECT_TRUE(std::filesystem::exists(out.path().toStdString() + "/converted/mpeg4_mp3.avi"));
  // With finish_action at 1, the only shell call expected after the run is opening the output
  // folder.
  EXPECT_EQ(shell.calls,
            std::vector<std::string>{"OpenFolder:" + out.path().toStdString() + "/converted"});
}

// A job ffmpeg itself refuses: its own error line is in the row's log.
TEST(FileEditionE2e, ARowsLogHoldsFfmpegsOwnError) {
  QTemporaryDir program, out;
  const std::string folder = program.path().toStdString();
  // A program folder of its own holds the real encoder as register.dat, the skin file and a
  // profiles.qel written below, so the window reads the test's catalogue instead of the shipped
  // one.
  std::filesystem::create_symlink(fixtures::EncoderPath(), folder + "/register.dat");
  std::filesystem::copy_file(std::string(FP_BIN_DIR) + "/skn.skn", folder + "/skn.skn");
  {
    // H.263 takes a few sizes only; 320x240 is none of them.
    std::ofstream qel(folder + "/profiles.qel");
    // Every catalogue entry is the same H.263 job, so profile 1 and size index 0 give an H.263
    // encode at 320x240.
    for (int n = 1; n <= 131; ++n) qel << "b\n320x240 176x144\n300 500\n -vcodec h263 -an\n";
  }
  FakeDialogs dialogs;
  FakeShell shell;
  TFmMain window({dialogs, shell, program.path(), "framepress-e2e"});
  window.show();
  window.ed_output->setText(out.path());
  ASSERT_TRUE(window.ApplyProfile(1));  // WMV: an .wmv output
  window.cb_size->setCurrentIndex(0);
  dialogs.AnswerOpenFiles({fixtures::Clip("h264_aac.mp4")});
  window.RunCommand("openfiles");
  ASSERT_EQ(RowCount(window.lv), 1);
  window.RunCommand("converter");
  ASSERT_TRUE(PumpEventsUntil([&] { return !window.state.converting; }, 60000));
  ASSERT_EQ(window.RowStatus(0), "Failed");
  // Double-clicking a row opens its log window, and LogWindow() returns null while none is open.
  DoubleClickRow(window.lv, 0, 0);
  ASSERT_NE(window.LogWindow(), nullptr);
  EXPECT_TRUE(window.LogWindow()->Log().contains("is not valid for the H.263 codec"))
      << window.LogWindow()->Log().toStdString();
}

// A row's log is its encoder run's own output, the reason of a failure too.
TEST(FileEditionE2e, ARowsLogHoldsWhatTheEncoderSaid) {
  FakeDialogs dialogs;
  FakeShell shell;
  TFmMain window({dialogs, shell, FP_BIN_DIR, "framepress-e2e"});
  window.show();
  QTemporaryDir out;
  window.ed_output->setText(out.path());
  ASSERT_TRUE(window.ApplyProfile(104));
  dialogs.AnswerOpenFiles({fixtures::Clip("h264_aac.mp4"), fixtures::Clip("cut_faststart.mp4")});
  window.RunCommand("openfiles");
  ASSERT_EQ(RowCount(window.lv), 2);
  window.RunCommand("converter");
  ASSERT_TRUE(PumpEventsUntil([&] { return !window.state.converting; }, 120000));
  // cut_faststart.mp4 fails while h264_aac.mp4 succeeds, so one run shows both a normal log and a
  // failure reason.
  ASSERT_EQ(window.RowStatus(1), "Failed");
  DoubleClickRow(window.lv, 0, 0);
  ASSERT_NE(window.LogWindow(), nullptr);
  EXPECT_TRUE(window.LogWindow()->Log().contains("time="))
      << window.LogWindow()->Log().toStdString();
  DoubleClickRow(window.lv, 1, 0);
  EXPECT_TRUE(window.LogWindow()->Log().contains("the source ended at"))
      << window.LogWindow()->Log().toStdString();
}

// The window with the real register.dat, its settings in the test's config home.
class FileEditionFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    window_.show();
    window_.ed_output->setText(out_.path() + "/converted");
    ASSERT_TRUE(window_.ApplyProfile(104));
  }
  std::string Sources() const { return sources_.path().toStdString(); }

  FakeDialogs dialogs_;
  FakeShell shell_;
  // window_ is declared after dialogs_ and shell_ so the references it takes are to members
  // already built, and it is destroyed before them.
  TFmMain window_{{dialogs_, shell_, FP_BIN_DIR, "framepress-e2e"}};
  QTemporaryDir out_, sources_;
};

TEST_F(FileEditionFaults, AFolderWithAFifoAddsTheRestAndSaysWhatWasLeftOut) {
  // The folder gets a real clip, a text file with a video extension and a FIFO. Opening the FIFO
  // for reading could block, so the elapsed-time check shows the scan does not wait on it.
  std::filesystem::copy_file(fixtures::Clip("short_640x480.mp4"), Sources() + "/clip.mp4");
  std::filesystem::copy_file(fixtures::Clip("notes.txt"), Sources() + "/notes.avi");
  ASSERT_EQ(mkfifo((Sources() + "/pipe.avi").c_str(), 0600), 0);
  // Dropping calls from SetUp leaves the folder question at index 0 and the report of files left
  // out at index 1.
  dialogs_.calls.clear();
  dialogs_.AnswerChooseFolder(Sources());
  QElapsedTimer clock;
  clock.start();
  window_.RunCommand("openfolder");
  EXPECT_LT(clock.elapsed(), 20000);
  ASSERT_EQ(RowCount(window_.lv), 1);
  EXPECT_EQ(ListRow(window_.lv, 0)->text(0), "clip");
  ASSERT_EQ(dialogs_.calls.size(), 2u);
  EXPECT_EQ(dialogs_.calls[1].kind, DialogKind::kInformation);
  const std::string& text = dialogs_.calls[1].text;
  EXPECT_NE(text.find(Sources() + "/pipe.avi\n    the input is not a regular file"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(Sources() + "/notes.avi\n    "), std::string::npos) << text;
}

TEST_F(FileEditionFaults, ACutOffSourceFailsWithTheReasonAndNoOutput) {
  dialogs_.AnswerOpenFiles({fixtures::Clip("cut_faststart.mp4")});
  window_.RunCommand("openfiles");
  ASSERT_EQ(RowCount(window_.lv), 1);
  // The container claims 20 seconds, but the conversion fails with "the source ended at" and
  // leaves nothing in the output folder.
  EXPECT_EQ(ListRow(window_.lv, 0)->text(2), "00:00:20");
  window_.RunCommand("converter");
  ASSERT_TRUE(PumpEventsUntil([&] { return !window_.state.converting; }, 120000));
  EXPECT_EQ(window_.RowStatus(0), "Failed");
  EXPECT_TRUE(window_.RowDetails(0).join('\n').contains("the source ended at"))
      << window_.RowDetails(0).join('\n').toStdString();
  const std::string folder = out_.path().toStdString() + "/converted";
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST_F(FileEditionFaults, ARelativeOutputFolderLiesInTheHomeFolder) {
  QTemporaryDir home;
  const QByteArray saved_home = qgetenv("HOME");
  // HOME is restored before the ASSERT below, because a failing ASSERT returns at once and would
  // leave HOME pointing at a deleted folder for later tests.
  qputenv("HOME", home.path().toUtf8());
  dialogs_.AnswerOpenFiles({fixtures::Clip("short_640x480.mp4")});
  window_.RunCommand("openfiles");
  window_.ed_output->setText("relout");
  window_.RunCommand("converter");
  const bool idle = PumpEventsUntil([&] { return !window_.state.converting; }, 120000);
  qputenv("HOME", saved_home);
  ASSERT_TRUE(idle);
  EXPECT_EQ(window_.RowStatus(0), "Finish") << window_.RowDetails(0).join('\n').toStdString();
  EXPECT_TRUE(std::filesystem::exists(home.path().toStdString() + "/relout/short_640x480.avi"));
  // A relative name is resolved against HOME and kept in state.output_folder as the absolute path.
  EXPECT_EQ(window_.state.output_folder, home.path().toStdString() + "/relout");
}

// Jobs side by side with the real encoder: every row finished, every output
// whole, and the same clip added twice written to two files. Three jobs run
// on any machine: the window takes what it is set to.
TEST_F(FileEditionFaults, JobsAtOnceMakeEveryOutputWhole) {
  // The same clip is listed twice to check that its second output gets the "_1" suffix instead of
  // overwriting the first. The numbers are the expected durations in seconds.
  const std::vector<std::pair<std::string, double>> clips = {{"short_640x480.mp4", 3},
                                                             {"h264_aac.mp4", 5},
                                                             {"short_640x480.mp4", 3},
                                                             {"h264_aac_640x360.mp4", 6}};
  window_.cb_size->setCurrentIndex(1);  // 320x240: small jobs, as side by side pays for
  for (const int jobs : {2, 3}) {
    SCOPED_TRACE("jobs at once: " + std::to_string(jobs));
    // Queues the yes answer for the confirmation that "clear" asks for; on the first pass the list
    // is already empty.
    dialogs_.AnswerConfirm(true);
    window_.RunCommand("clear");
    // Each pass writes to its own folder, so the file count at the end checks only this pass's
    // outputs.
    const std::string folder = out_.path().toStdString() + "/" + std::to_string(jobs);
    window_.ed_output->setText(QString::fromStdString(folder));
    std::vector<std::string> paths;
    for (const auto& clip : clips) paths.push_back(fixtures::Clip(clip.first));
    dialogs_.AnswerOpenFiles(paths);
    window_.RunCommand("openfiles");
    ASSERT_EQ(RowCount(window_.lv), 4);
    window_.jobs_at_once = jobs;
    window_.RunCommand("converter");
    ASSERT_TRUE(PumpEventsUntil(
        [&] { return !window_.state.converting && !window_.JobsRunning(); }, 240000));
    for (int row = 0; row < 4; ++row)
      EXPECT_EQ(window_.RowStatus(row), "Finish")
          << row << ": " << window_.RowDetails(row).join('\n').toStdString();
    const std::vector<std::pair<std::string, double>> outputs = {
        {"short_640x480.avi", 3},
        {"h264_aac.avi", 5},
        {"short_640x480_1.avi", 3},
        {"h264_aac_640x360.avi", 6}};
    for (const auto& [name, seconds] : outputs) {
      const std::string output = folder + "/" + name;
      const std::string duration = FfprobeField(output, "format=duration");
      ASSERT_FALSE(duration.empty()) << output;
      EXPECT_NEAR(std::stod(duration), seconds, 0.5) << output;
      EXPECT_EQ(FfprobeField(output, "stream=width,height"), "320\n240\n") << output;
    }
    // Exactly four entries means no partial or temporary file is left next to the finished
    // outputs.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                            std::filesystem::directory_iterator()),
              4)
        << "no part file is left";
  }
}

// Stop while two jobs run: both rows say "Stop", no encoder or ffmpeg is
// left, and no file, whole or part, stays in the output folder.
TEST_F(FileEditionFaults, StopDuringTwoJobsLeavesNoProcessAndNoFile) {
  for (const char* name : {"first.mp4", "second.mp4", "third.mp4"})
    std::filesystem::copy_file(fixtures::Clip("long_640x480.mp4"), Sources() + "/" + name);
  dialogs_.AnswerOpenFiles(
      {Sources() + "/first.mp4", Sources() + "/second.mp4", Sources() + "/third.mp4"});
  window_.RunCommand("openfiles");
  ASSERT_EQ(RowCount(window_.lv), 3);
  window_.cb_size->setCurrentIndex(window_.cb_size->count() - 1);  // the largest: slow jobs
  window_.jobs_at_once = 2;
  window_.state.finish_action = 1;
  window_.RunCommand("converter");
  // A row counts as moving only once its percentage has risen above "00.00%", so both encoders are
  // surely mid-job when the stop comes.
  const auto moving = [&](int row) {
    const QString status = window_.RowStatus(row);
    return status.endsWith('%') && status != "00.00%";
  };
  ASSERT_TRUE(PumpEventsUntil([&] { return moving(0) && moving(1); }, 60000))
      << window_.RowStatus(0).toStdString() << " " << window_.RowStatus(1).toStdString();
  ASSERT_EQ(fixtures::ProcessesWith(Sources()).size(), 4u) << "two encoders, two ffmpegs";
  window_.RunCommand("stopconverter");
  ASSERT_TRUE(PumpEventsUntil([&] { return !window_.JobsRunning(); }, 30000));
  EXPECT_EQ(window_.RowStatus(0), "Stop");
  EXPECT_EQ(window_.RowStatus(1), "Stop");
  // With two jobs at once the third row never starts, so it keeps its initial "Status".
  EXPECT_EQ(window_.RowStatus(2), "Status");
  // Rows can show "Stop" before their processes are gone, so the processes are polled separately
  // until none remain.
  EXPECT_TRUE(PumpEventsUntil([&] { return fixtures::ProcessesWith(Sources()).empty(); }, 10000));
  const std::string folder = out_.path().toStdString() + "/converted";
  EXPECT_TRUE(!std::filesystem::exists(folder) || std::filesystem::is_empty(folder));
  // A stopped run does not reach the finish action, so no shell call is recorded.
  EXPECT_TRUE(shell_.calls.empty());
}

}  // namespace
}  // namespace fp
