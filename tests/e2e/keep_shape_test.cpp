// Keeping the picture's shape: a wide source in a 4:3 size gets black bars
// instead of being stretched, from a file through the window and from a DVD
// title with a burnt-in sub-picture.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeView>

#include "app/fm_main.h"
#include "encoder_support.h"
#include "fixtures/clips.h"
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

// Mean grey level of rows first..last of a frame at 1 s, scaled to 320x240.
std::vector<double> RowMeans(const std::string& path, const std::vector<int>& rows) {
  TRunResult r = Run({"ffmpeg", "-v", "error", "-ss", "1", "-i", "file:" + path, "-frames:v", "1",
                      "-vf", "scale=320:240,format=gray", "-f", "rawvideo", "pipe:1"});
  std::vector<double> means;
  if (r.out.size() != 320u * 240u) return means;
  for (int row : rows) {
    double sum = 0;
    for (int x = 0; x < 320; ++x) sum += static_cast<unsigned char>(r.out[row * 320 + x]);
    means.push_back(sum / 320);
  }
  return means;
}

// Rows near the top and the bottom are bars (black) or picture.
void ExpectBars(const std::string& path, bool bars) {
  const std::vector<double> means = RowMeans(path, {4, 236, 120});
  ASSERT_EQ(means.size(), 3u) << path;
  if (bars) {
    EXPECT_LT(means[0], 20) << path;
    EXPECT_LT(means[1], 20) << path;
  } else {
    EXPECT_GT(means[0], 40) << path;
    EXPECT_GT(means[1], 40) << path;
  }
  EXPECT_GT(means[2], 40) << "the picture itself, " << path;
}

TEST(KeepShape, AWideFileGetsBarsOnlyWhenAsked) {
  FakeDialogs dialogs;
  FakeShell shell;
  TFmMain window({dialogs, shell, FP_BIN_DIR, "framepress-shape"});
  window.show();
  QTemporaryDir out;
  window.ed_output->setText(out.path());
  ASSERT_TRUE(window.ApplyProfile(104));  // AVI: Xvid, MP3
  window.cb_size->setCurrentIndex(window.cb_size->findText("320x240"));
  dialogs.AnswerOpenFiles({fixtures::Clip("h264_aac_640x360.mp4")});
  window.RunCommand("openfiles");
  ASSERT_EQ(RowCount(window.lv), 1);
  for (bool keep : {false, true}) {
    window.keep_shape = keep;
    window.RunCommand("converter");
    ASSERT_TRUE(PumpEventsUntil([&] { return !window.state.converting; }, 60000));
    EXPECT_EQ(window.RowStatus(0), "Finish") << window.RowDetails(0).join('\n').toStdString();
    EXPECT_EQ(window.job.size_opt, keep ? " -s 320x240 -keepaspect" : " -s 320x240");
    ExpectBars(window.job.output, keep);
  }
}

TEST(KeepShape, ADvdTitleKeepsItsShapeUnderItsSubPicture) {
  TScratchDir dir;
  const std::string root = fixtures::DvdFolder("two_sets");
  // Chapter 1 of title 1: 16:9, its subtitle shown from 1 s.
  const std::string address = "vts://01*0*1587*0x80*0x20*/" + root;
  const std::vector<std::string> options = {"-vcodec", "mpeg4",   "-qscale", "2",
                                            "-s",      "320x240", "-t",      "00:00:03"};
  std::vector<std::string> kept = options;
  kept.push_back("-keepaspect");
  TRunResult a = Convert(address, kept, dir / "kept.avi");
  ASSERT_EQ(a.status, 0) << a.out;
  ExpectBars(dir / "kept.avi", true);
  TRunResult b = Convert(address, options, dir / "stretched.avi");
  ASSERT_EQ(b.status, 0) << b.out;
  ExpectBars(dir / "stretched.avi", false);
}

}  // namespace
}  // namespace fp::e2e
