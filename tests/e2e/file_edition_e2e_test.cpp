// The file edition as a user drives it: add a clip, pick a profile, convert
// with the real register.dat, and find the result in the output folder.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <cstdio>
#include <filesystem>

#include "app/fm_main.h"
#include "fixtures/clips.h"
#include "fixtures/fixtures.h"
#include "platform/fake_dialogs.h"
#include "platform/fake_shell.h"

namespace fp {
namespace {

std::string FfprobeField(const std::string& path, const std::string& entries) {
  const std::string command = "ffprobe -v error -show_entries " + entries +
                              " -of default=noprint_wrappers=1:nokey=1 '" + path + "'";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  return out;
}

TEST(FileEditionE2e, AddConvertAndOpenTheFolder) {
  FakeDialogs dialogs;
  FakeShell shell;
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
  ASSERT_EQ(window.lv->topLevelItemCount(), 2);  // the text file is no video
  EXPECT_EQ(window.lv->topLevelItem(0)->text(1), "640x480");
  EXPECT_EQ(window.lv->topLevelItem(0)->text(2), "00:00:05");
  EXPECT_TRUE(window.lv->topLevelItem(0)->text(3).endsWith("MB"));

  window.cb_size->setCurrentIndex(1);  // 320x240 in the shipped catalogue
  const QString size = window.cb_size->currentText();
  window.RunCommand("converter");
  ASSERT_TRUE(PumpEventsUntil([&] { return !window.state.converting; }, 120000));
  EXPECT_EQ(window.RowStatus(0), "Finish") << window.RowDetails(0).join('\n').toStdString();
  EXPECT_EQ(window.RowStatus(1), "Finish") << window.RowDetails(1).join('\n').toStdString();

  const std::string first = out.path().toStdString() + "/converted/h264_aac.avi";
  ASSERT_TRUE(std::filesystem::exists(first));
  EXPECT_EQ(FfprobeField(first, "stream=codec_name,width,height"),
            "mpeg4\n" + size.section('x', 0, 0).toStdString() + "\n" +
                size.section('x', 1).section('(', 0, 0).toStdString() + "\nmp3\n");
  EXPECT_NEAR(std::stod(FfprobeField(first, "format=duration")), 5.0, 0.5);
  EXPECT_TRUE(std::filesystem::exists(out.path().toStdString() + "/converted/mpeg4_mp3.avi"));
  EXPECT_EQ(shell.calls,
            std::vector<std::string>{"OpenFolder:" + out.path().toStdString() + "/converted"});
}

}  // namespace
}  // namespace fp
