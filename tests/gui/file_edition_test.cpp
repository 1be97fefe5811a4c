// The file edition end to end with a fake encoder: adding files, the queue
// with its Status texts, failures, Stop, and the action after the last row.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <numeric>
#include <set>

#include "fixtures/deep_folder.h"
#include "fixtures/processes.h"
#include "main_window_support.h"
#include "platform/program_info.h"
#include "profiles/profile_table.h"
#include "skin/skin_object.h"
#include "ui/log_window.h"
#include "common/list_rows.h"

namespace fp {
namespace {

using fp::testing::DoubleClickRow;
using fp::testing::ListRow;
using fp::testing::RowCount;

using testing::TRecordingMain;

// A window that converts for real through a fake register.dat, and records
// only what the tests look at.
class TQueueMain : public TRecordingMain {
 public:
  using TRecordingMain::TRecordingMain;

 protected:
  void StartQueue() override { TFmMain::StartQueue(); }
  void StopQueue() override { TFmMain::StopQueue(); }
  void AddFiles() override { TFmMain::AddFiles(); }
  void AddFolder() override { TFmMain::AddFolder(); }
  void RemoveItems() override { TFmMain::RemoveItems(); }
  void ClearItems() override { TFmMain::ClearItems(); }
};

// Probes print a banner from the file's name (a name holding "gate" waits
// until gate.open exists beside it, one holding "waitlast" until a name
// holding "last" has been probed, one holding "hang" logs its pid to
// hang.pids and never ends by itself); conversions print progress,
// fail for names holding "fail", a "song" is sound alone, crawl for names holding "slow", and end
// without a file for names holding "nofile". A "raw" name has no duration,
// and its conversion, as that of a "wait" name, waits at 5 s done until a
// file "<input>.go" is made.
constexpr const char* kFakeEncoder = R"(#!/bin/sh
if [ "$#" -eq 2 ]; then
  case "$2" in
    *waitlast*) while [ ! -e "${2%/*}/last.probed" ]; do sleep 0.02; done ;;
    *last*) : > "${2%/*}/last.probed" ;;
    *hang*) echo $$ >> "${2%/*}/hang.pids" ;;
  esac
  case "$2" in
    *notmedia*) printf 'register.dat: not a media file\r\n'; exit 1 ;;
    *hang*) sleep 60 ;;
    *gate*) while [ ! -e "${2%/*}/gate.open" ]; do sleep 0.02; done ;;
    *raw*) printf 'Input #0, h264:\r\n  Duration: N/A, bitrate: N/A\r\n    Stream #0:0: Video: h264, yuv420p, 640x480, 25 fps\r\n'; exit 1 ;;
    *onlytotal*) printf '  Duration: 00:00:10.00, start: 0.0, bitrate: 900 kb/s\r\n'; exit 1 ;;
    *song*) printf '  Duration: 00:00:10.00, start: 0.0, bitrate: 128 kb/s\r\n    Stream #0:0: Audio: mp3, 44100 Hz, stereo, 128 kb/s\r\n'; exit 1 ;;
    *novideo*) printf '  Duration: 00:00:10.00, start: 0.0, bitrate: 900 kb/s\r\n    Stream #0:0: Video: h264, yuv420p, 640x480\r\n'; exit 1 ;;
  esac
  # One write, as the real encoder's banner: the results come from the last read.
  printf 'Input #0, mov:\r\n  Duration: 00:00:10.00, start: 0.0, bitrate: 1100 kb/s\r\n    Stream #0:0: Video: h264, yuv420p, 640x480, 1000 kb/s, 25 fps\r\n    Stream #0:1: Audio: aac, 44100 Hz, stereo, 100 kb/s\r\n'
  exit 1
fi
for last; do :; done
case "$3" in
  *fail*) printf 'Unknown encoder\r\n'; exit 1 ;;
esac
printf 'frame=1 time=5.00 bitrate=800.0kbits/s\r'
case "$3" in
  *slow*) sleep 30 ;;
  *raw*|*wait*) while [ ! -e "$3.go" ]; do sleep 0.05; done ;;
esac
printf 'frame=2 time=10.00 bitrate=800.0kbits/s\r'
case "$3" in
  *nofile*) exit 0 ;;
esac
echo converted > "$last"
)";

class FileEditionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const QString folder = program_.path();
    QFile::copy(QString(FP_BIN_DIR) + "/skn.skn", folder + "/skn.skn");
    std::ofstream qel(folder.toStdString() + "/profiles.qel");
    for (int n = 1; n <= kLastProfile; ++n)
      qel << "b\n176x144 320x240 480x320 640x480 1280x720\n300 500 800 1200 1600\n -f avi\n";
    qel.close();
    const std::string encoder = folder.toStdString() + "/register.dat";
    std::ofstream(encoder) << fixtures::AnsweringEachProbe(kFakeEncoder);
    chmod(encoder.c_str(), 0755);
    window_ = std::make_unique<TQueueMain>(dialogs_, shell_, "framepress", folder);
    window_->show();
    window_->ApplyProfile(103);
    window_->ed_output->setText(out_.path() + "/converted");
  }

  std::string Source(const std::string& name) {
    const std::string path = sources_.path().toStdString() + "/" + name;
    std::ofstream(path) << "x";
    return path;
  }

  void Add(const std::vector<std::string>& names) {
    std::vector<std::string> paths;
    for (const std::string& name : names) paths.push_back(Source(name));
    dialogs_.AnswerOpenFiles(paths);
    window_->RunCommand("openfiles");
  }

  QStringList Statuses() {
    QStringList statuses;
    for (int row = 0; row < RowCount(window_->lv); ++row)
      statuses << window_->RowStatus(row);
    return statuses;
  }

  bool WaitIdle(int timeout_ms = 15000) {
    return PumpEventsUntil(
        [&] { return !window_->state.converting && !window_->JobsRunning(); }, timeout_ms);
  }

  // Lets a "wait" row's job run to its end.
  void Release(const std::string& name) { std::ofstream(Source(name) + ".go") << ""; }

  // The rows converting now: those showing a percentage.
  std::vector<int> Converting() {
    std::vector<int> rows;
    for (int row = 0; row < RowCount(window_->lv); ++row)
      if (window_->RowStatus(row).endsWith('%')) rows.push_back(row);
    return rows;
  }

  QTemporaryDir program_, sources_, out_;
  FakeDialogs dialogs_;
  FakeShell shell_;
  std::unique_ptr<TQueueMain> window_;
};

TEST_F(FileEditionTest, AddedFilesGetTheirRowsInOrder) {
  Add({"b clip.avi", "a.MP4", "notmedia.txt", "onlytotal.avi", "novideo.avi"});
  QTreeView* lv = window_->lv;
  EXPECT_TRUE(lv->isVisible());
  ASSERT_EQ(RowCount(lv), 4);
  EXPECT_EQ(window_->queue.Count(), 4);
  const QStringList row0 = {ListRow(lv, 0)->text(0), ListRow(lv, 0)->text(1),
                            ListRow(lv, 0)->text(2), ListRow(lv, 0)->text(4)};
  EXPECT_EQ(row0, QStringList({"b clip", "640x480", "00:00:10", "Status"}));
  EXPECT_EQ(ListRow(lv, 1)->text(0), "a");
  // (1000 + 100) kbit/s for 10 s: the source's own rates under profile 103.
  EXPECT_EQ(ListRow(lv, 0)->text(3), "1.31MB");
  EXPECT_EQ(window_->queue.Item(2).source.video_bitrate, "900");  // only the total was known
  EXPECT_EQ(window_->queue.Item(2).source.audio_bitrate, "128");
  EXPECT_EQ(window_->queue.Item(2).source.frame_size, "320x240");
  EXPECT_EQ(window_->queue.Item(3).source.frame_size, "640x480");
  EXPECT_EQ(window_->queue.Item(3).source.audio_bitrate, "128");  // the total went to the video
  EXPECT_TRUE(ListRow(lv, 0)->isSelected());
  EXPECT_EQ(dialogs_.calls[0].kind, DialogKind::kOpenFiles);
  EXPECT_TRUE(dialogs_.calls[0].multiple);
}

TEST_F(FileEditionTest, FilesLeftOutAreListedInOneBoxWithTheirReasons) {
  dialogs_.calls.clear();
  Add({"a.avi", "notmedia1.avi", "notmedia2.avi"});
  ASSERT_EQ(RowCount(window_->lv), 1);
  ASSERT_EQ(dialogs_.calls.size(), 2u);
  EXPECT_EQ(dialogs_.calls[1].kind, DialogKind::kInformation);
  const std::string folder = sources_.path().toStdString();
  EXPECT_EQ(dialogs_.calls[1].text, "These files were not added:\n\n" + folder +
                                        "/notmedia1.avi\n    not a media file\n" + folder +
                                        "/notmedia2.avi\n    not a media file");
}

TEST_F(FileEditionTest, AMissingEncoderIsReportedAtEveryAdd) {
  QFile::remove(program_.path() + "/register.dat");
  dialogs_.calls.clear();
  Add({"a.avi", "b.avi"});
  Add({"c.avi"});
  int errors = 0;
  for (const DialogCall& call : dialogs_.calls)
    if (call.kind == DialogKind::kError) {
      ++errors;
      EXPECT_NE(call.text.find("register.dat"), std::string::npos) << call.text;
    }
  EXPECT_EQ(errors, 2);
  EXPECT_EQ(RowCount(window_->lv), 0);
}

TEST_F(FileEditionTest, ClosingTheWindowEndsEveryProbeAndTheAdding) {
  const std::string pid_file = sources_.path().toStdString() + "/hang.pids";
  const auto pids = [&] {
    std::vector<pid_t> pids;
    std::ifstream file(pid_file);
    for (pid_t pid; file >> pid;) pids.push_back(pid);
    return pids;
  };
  // Closed once every probe the window runs at once is under way.
  const size_t at_once = std::min(2, window_->ProbePool().Slots());
  QTimer user;
  user.setInterval(5);
  QObject::connect(&user, &QTimer::timeout, [&] {
    if (pids().size() < at_once) return;
    user.stop();
    window_->close();
  });
  user.start();
  QElapsedTimer clock;
  clock.start();
  dialogs_.calls.clear();
  Add({"hang1.avi", "hang2.avi", "a.avi"});
  EXPECT_LT(clock.elapsed(), 10000);
  EXPECT_FALSE(user.isActive());
  EXPECT_FALSE(window_->isVisible());
  EXPECT_FALSE(window_->ProbePool().Probing());
  EXPECT_EQ(RowCount(window_->lv), 0);
  EXPECT_EQ(dialogs_.calls.size(), 1u) << "nothing is said once the window has gone";
  ASSERT_EQ(pids().size(), at_once);
  for (pid_t pid : pids())
    EXPECT_TRUE(PumpEventsUntil([&] { return fixtures::LiveProcessesInGroup(pid).empty(); }, 5000))
        << "a probe's process is left: " << pid;
}

// Files are probed several at a time; a row still never comes before the
// row of a file given before it, and a file left out is told once, in place.
TEST_F(FileEditionTest, RowsComeInTheOrderGivenWhenLaterProbesEndFirst) {
  EXPECT_EQ(window_->ProbePool().Slots(), ProcessorCores());
  if (window_->ProbePool().Slots() < 2) GTEST_SKIP() << "one core: one probe at a time";
  dialogs_.calls.clear();
  Add({"waitlast a.avi", "notmedia b.avi", "c.avi", "last d.avi", "e.avi"});
  QStringList names;
  for (int row = 0; row < RowCount(window_->lv); ++row)
    names << ListRow(window_->lv, row)->text(0);
  EXPECT_EQ(names, QStringList({"waitlast a", "c", "last d", "e"}));
  ASSERT_EQ(window_->queue.Count(), 4);
  EXPECT_EQ(window_->queue.Item(1).source.path, sources_.path().toStdString() + "/c.avi");
  ASSERT_EQ(dialogs_.calls.size(), 2u);
  EXPECT_EQ(dialogs_.calls[1].text, "This file was not added:\n\n" + sources_.path().toStdString() +
                                        "/notmedia b.avi\n    not a media file");
}

// Dropped files go in as Add Files takes them, a dropped folder's videos as
// Add Folder takes them, in the order dropped.
TEST_F(FileEditionTest, DroppedFilesAndFoldersAreAddedAsTheDialogsWould) {
  QTemporaryDir folder;
  for (const char* name : {"one.AVI", "two.mpg", "four.txt"})
    std::ofstream(folder.path().toStdString() + "/" + name) << "x";
  ASSERT_TRUE(testing::DropPaths(
      window_->lv->viewport(),
      {Source("b clip.avi"), folder.path().toStdString(), Source("notmedia.txt")}));
  ASSERT_TRUE(PumpEventsUntil([&] { return RowCount(window_->lv) == 3; }, 10000));
  QStringList names;
  for (int row = 0; row < RowCount(window_->lv); ++row)
    names << ListRow(window_->lv, row)->text(0);
  EXPECT_EQ(names, QStringList({"b clip", "one", "two"}));
  // The file that is no video is named, as after Add Files.
  ASSERT_EQ(dialogs_.calls.size(), 1u);
  EXPECT_NE(dialogs_.calls[0].text.find("notmedia.txt"), std::string::npos)
      << dialogs_.calls[0].text;

  // Text dragged from an editor carries no files: not taken.
  QMimeData text;
  text.setText("hello");
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window_->lv->viewport(), &enter);
  EXPECT_FALSE(enter.isAccepted());

  window_->state.converting = true;
  testing::DropPaths(window_->lv->viewport(), {Source("c.avi")});
  EXPECT_EQ(dialogs_.calls.back().text, "Please first stop convert!");
  EXPECT_EQ(RowCount(window_->lv), 3);
  window_->state.converting = false;
}

// A folder of today's formats is taken whole, through Add Folder and dropped.
TEST_F(FileEditionTest, AddFolderTakesItsVideosOnly) {
  for (const char* name : {"one.AVI", "two.mpg", "three.mov", "four.txt", "five.rmvb", "six.mkv",
                           "seven.webm", "eight.M2TS", "nine.mts", "ten.ogv", "eleven.ts",
                           "twelve.m4v", "thirteen.vob", "fourteen.srt"})
    Source(name);
  std::filesystem::create_directory(sources_.path().toStdString() + "/sub.avi");
  const QStringList expected({"eight", "eleven", "five", "nine", "one", "seven", "six", "ten",
                              "thirteen", "three", "twelve", "two"});
  const auto names = [&] {
    QStringList names;
    for (int row = 0; row < RowCount(window_->lv); ++row)
      names << ListRow(window_->lv, row)->text(0);
    return names;
  };
  dialogs_.AnswerChooseFolder(sources_.path().toStdString());
  window_->RunCommand("openfolder");
  EXPECT_EQ(dialogs_.calls.back().title, "File Directory");
  EXPECT_EQ(names(), expected);

  dialogs_.AnswerConfirm(true);
  window_->RunCommand("clear");
  ASSERT_EQ(RowCount(window_->lv), 0);
  ASSERT_TRUE(testing::DropPaths(window_->lv->viewport(), {sources_.path().toStdString()}));
  ASSERT_TRUE(PumpEventsUntil(
      [&] { return RowCount(window_->lv) == expected.size(); }, 10000));
  EXPECT_EQ(names(), expected);
}

// Clicks that land while a probe holds the add: Convert waits for the whole
// list, what would change the list is refused, and the queue then runs whole.
TEST_F(FileEditionTest, CommandsDuringAnAddWaitForItOrAreRefused) {
  const std::string gate = sources_.path().toStdString() + "/gate.open";
  int warnings = 0;
  QTimer user;
  user.setInterval(5);
  // The second file's probe is held open until the clicks are in.
  QObject::connect(&user, &QTimer::timeout, [&] {
    if (RowCount(window_->lv) != 1 || !window_->ProbePool().Probing()) return;
    user.stop();
    window_->RunCommand("converter");
    EXPECT_FALSE(window_->state.converting) << "a queue started on half a list";
    ListRow(window_->lv, 0)->setSelected(true);
    dialogs_.AnswerConfirm(true);
    dialogs_.AnswerChooseFolder(sources_.path().toStdString());
    const size_t before = dialogs_.calls.size();
    for (const char* command : {"remove", "clear", "openfiles", "openfolder"})
      window_->RunCommand(command);
    testing::DropPaths(window_->lv->viewport(), {Source("dropped.avi")});
    for (size_t i = before; i < dialogs_.calls.size(); ++i) {
      EXPECT_EQ(dialogs_.calls[i].kind, DialogKind::kWarning);
      EXPECT_EQ(dialogs_.calls[i].text, "Please wait until the files are added!");
      ++warnings;
    }
    std::ofstream(gate) << "";
  });
  user.start();
  Add({"a.avi", "gate b.avi", "c.avi"});
  EXPECT_EQ(warnings, 5);
  EXPECT_FALSE(user.isActive());
  ASSERT_EQ(RowCount(window_->lv), 3);
  ASSERT_TRUE(PumpEventsUntil(
      [&] { return Statuses() == QStringList({"Finish", "Finish", "Finish"}); }, 15000))
      << Statuses().join(", ").toStdString();
  ASSERT_TRUE(WaitIdle());
  std::vector<std::string> made;
  for (const auto& entry :
       std::filesystem::directory_iterator(out_.path().toStdString() + "/converted"))
    made.push_back(entry.path().filename().string());
  std::sort(made.begin(), made.end());
  EXPECT_EQ(made, std::vector<std::string>({"a.avi", "c.avi", "gate b.avi"}));

  // Stop while the add still runs takes the waiting Convert back.
  std::filesystem::remove(gate);
  dialogs_.AnswerConfirm(true);
  window_->RunCommand("clear");
  QTimer late;
  late.setInterval(5);
  QObject::connect(&late, &QTimer::timeout, [&] {
    if (RowCount(window_->lv) != 1 || !window_->ProbePool().Probing()) return;
    late.stop();
    window_->RunCommand("converter");
    window_->RunCommand("stopconverter");
    std::ofstream(gate) << "";
  });
  late.start();
  Add({"d.avi", "gate e.avi"});
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_FALSE(window_->state.converting);
  EXPECT_EQ(Statuses(), QStringList({"Status", "Status"}));
}

// A name that is not UTF-8 (Latin-1, from an old archive) keeps its bytes
// from the dialog or the drop to the encoder: the source opened, the output
// folder chosen, and the output named from the row, numbered too.
TEST_F(FileEditionTest, NamesThatAreNotUtf8KeepTheirBytes) {
  const std::string folder = out_.path().toStdString() + "/sortie \xe9t\xe9";
  // Qt cannot remove what it cannot name.
  struct TRemoved {
    std::vector<std::string> paths;
    ~TRemoved() {
      std::error_code error;
      for (const std::string& path : paths) std::filesystem::remove_all(path, error);
    }
  } const removed{{folder, sources_.path().toStdString() + "/caf\xe9.avi",
                   sources_.path().toStdString() + "/na\xefve.avi"}};
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/caf\xe9.avi") << "mine";
  dialogs_.AnswerChooseFolder(folder);
  window_->RunCommand("browse");
  Add({"caf\xe9.avi"});
  ASSERT_TRUE(testing::DropPaths(window_->lv->viewport(), {Source("na\xefve.avi")}));
  ASSERT_TRUE(PumpEventsUntil([&] { return RowCount(window_->lv) == 2; }, 10000))
      << (dialogs_.calls.empty() ? "" : dialogs_.calls.back().text);
  EXPECT_EQ(window_->queue.Item(0).source.path, sources_.path().toStdString() + "/caf\xe9.avi");
  EXPECT_EQ(window_->queue.Item(1).source.path, sources_.path().toStdString() + "/na\xefve.avi");
  EXPECT_TRUE(ListRow(window_->lv, 0)->text(0).startsWith("caf"));

  window_->RunCommand("converter");
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(Statuses(), QStringList({"Finish", "Finish"}));
  std::set<std::string> made;
  for (const auto& entry : std::filesystem::directory_iterator(out_.path().toStdString()))
    made.insert(entry.path().filename());
  EXPECT_EQ(made, std::set<std::string>{"sortie \xe9t\xe9"});
  made.clear();
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    made.insert(entry.path().filename());
  EXPECT_EQ(made, (std::set<std::string>{"caf\xe9.avi", "caf\xe9_1.avi", "na\xefve.avi"}));
}

// Named on the command line from a folder too deep to name, a relative path
// is told rather than looked for under "/"; a full path is still added.
TEST_F(FileEditionTest, RelativeStartPathsInAFolderTooDeepToNameAreTold) {
  const fixtures::TDeepFolder deep(sources_.path().toStdString());
  deep.CopyIn(Source("a.avi"), "a.avi");
  {
    const fixtures::TDeepFolder::TInside inside(deep);
    window_->AddStartPaths({"a.avi", Source("b.avi")});
  }
  ASSERT_EQ(RowCount(window_->lv), 1);
  EXPECT_EQ(window_->queue.Item(0).source.path, sources_.path().toStdString() + "/b.avi");
  ASSERT_EQ(dialogs_.calls.size(), 1u);
  EXPECT_EQ(dialogs_.calls[0].kind, DialogKind::kWarning);
  EXPECT_EQ(
      dialogs_.calls[0].text,
      "This was not added:\n\na.avi: the current folder lies too deep: its full path would be "
      "longer than the system allows (4096 bytes); name it from a shallower folder");
}

TEST_F(FileEditionTest, RemoveAndClearKeepTheRecordsAligned) {
  Add({"a.avi", "b.avi", "c.avi", "d.avi", "e.avi"});
  QTreeView* lv = window_->lv;
  lv->clearSelection();
  for (int row : {0, 2, 3}) ListRow(lv, row)->setSelected(true);
  window_->RunCommand("remove");
  ASSERT_EQ(RowCount(lv), 2);
  EXPECT_EQ(ListRow(lv, 0)->text(0), "b");
  EXPECT_EQ(ListRow(lv, 1)->text(0), "e");
  EXPECT_EQ(window_->queue.Count(), 2);
  EXPECT_NE(window_->queue.Item(1).source.path.find("e.avi"), std::string::npos);
  EXPECT_TRUE(ListRow(lv, 1)->isSelected());

  window_->RunCommand("clear");  // answered No
  EXPECT_EQ(dialogs_.calls.back().kind, DialogKind::kConfirm);
  EXPECT_EQ(dialogs_.calls.back().text,
            "Are you sure to remove all the files from filelist?\nNot delete from your computer.");
  EXPECT_EQ(RowCount(lv), 2);
  dialogs_.AnswerConfirm(true);
  window_->RunCommand("clear");
  EXPECT_EQ(RowCount(lv), 0);
  EXPECT_TRUE((window_->queue.Count() == 0));
  EXPECT_TRUE(std::filesystem::exists(sources_.path().toStdString() + "/a.avi"));
}

TEST_F(FileEditionTest, AQueueOfThreeFinishesAndRunsTheAction) {
  Add({"a.avi", "b.avi", "c.avi"});
  std::filesystem::create_directories(out_.path().toStdString() + "/converted");
  std::ofstream(out_.path().toStdString() + "/converted/a.avi") << "mine";
  window_->state.finish_action = 1;
  window_->RunCommand("converter");
  EXPECT_TRUE(window_->ProgressBar1->isVisible());
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(Statuses(), QStringList({"Finish", "Finish", "Finish"}));
  EXPECT_FALSE(window_->ProgressBar1->isVisible());
  const std::string out = out_.path().toStdString() + "/converted/";
  std::ifstream mine(out + "a.avi");
  std::string kept;
  mine >> kept;
  EXPECT_EQ(kept, "mine");  // an existing file is never replaced
  EXPECT_TRUE(std::filesystem::exists(out + "a_1.avi"));
  EXPECT_TRUE(std::filesystem::exists(out + "b.avi"));
  EXPECT_EQ(shell_.calls,
            std::vector<std::string>{"OpenFolder:" + out_.path().toStdString() + "/converted"});
}

// The title tells the whole queue's progress and time left while it runs,
// the task bar follows, and the end is told once, with its failures.
TEST_F(FileEditionTest, TheTitleAndTheDesktopFollowTheQueue) {
  double now = 0;
  window_->QueueProgress().SetClock([&now] { return now; });
  Add({"a.avi", "slow b.avi", "c.avi"});
  window_->RunCommand("converter");
  ASSERT_TRUE(PumpEventsUntil([&] { return window_->RowStatus(1) == "50.00%"; }, 10000));
  EXPECT_EQ(window_->windowTitle(), "framepress - 50% - 2 of 3");
  now = 10;  // 15 s of source in 10 s
  window_->ShowProgress(5000);
  EXPECT_EQ(window_->windowTitle(), "framepress - 50% - 2 of 3 - 0:10 left");
  ASSERT_FALSE(shell_.progress.empty());
  EXPECT_DOUBLE_EQ(shell_.progress.back(), 0.5);
  window_->RunCommand("stopconverter");
  EXPECT_EQ(window_->windowTitle(), "framepress");
  EXPECT_EQ(shell_.progress.back(), -1);
  EXPECT_TRUE(shell_.notices.empty()) << "a stopped queue is no news";
  ASSERT_TRUE(WaitIdle());

  dialogs_.AnswerConfirm(true);
  window_->RunCommand("clear");
  Add({"d.avi", "fail e.avi"});
  window_->RunCommand("converter");
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(shell_.notices,
            std::vector<std::string>{"1 converted, 1 failed: fail e: Unknown encoder"});
  EXPECT_EQ(window_->windowTitle(), "framepress");
}

// Each row that ran keeps its encoder's whole output: a double-click shows
// it, to copy or to save.
TEST_F(FileEditionTest, ARowsLogOpensOnDoubleClick) {
  Add({"a.avi", "fail b.avi"});
  window_->RunCommand("converter");
  ASSERT_TRUE(WaitIdle());
  DoubleClickRow(window_->lv, 1, 0);
  TLogWindow* log = window_->LogWindow();
  ASSERT_NE(log, nullptr);
  EXPECT_TRUE(log->isVisible());
  EXPECT_TRUE(log->Log().contains("Unknown encoder")) << log->Log().toStdString();
  DoubleClickRow(window_->lv, 0, 0);
  EXPECT_TRUE(log->Log().contains("time=10.00")) << log->Log().toStdString();
  log->Copy();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), log->Log());
  const std::string saved = out_.path().toStdString() + "/a.log";
  dialogs_.AnswerSaveFile(saved);
  log->Save();
  std::ifstream file(saved);
  EXPECT_EQ(QString::fromStdString(std::string(std::istreambuf_iterator<char>(file), {})),
            log->Log());
  EXPECT_EQ(dialogs_.calls.back().kind, DialogKind::kSaveFile);
  EXPECT_EQ(dialogs_.calls.back().start_folder, "a.log");
}

TEST_F(FileEditionTest, AFailedRowSaysSoAndTheQueueGoesOn) {
  Add({"a.avi", "fail.avi", "nofile.avi", "d.avi"});
  window_->queue.Edit(3).source.frame_size = "wide";
  window_->cb_size->setCurrentIndex(5);  // the source's own size: not a number for d
  window_->state.finish_action = 2;
  window_->RunCommand("converter");
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(Statuses(), QStringList({"Finish", "Failed", "Failed", "Failed"}));
  EXPECT_EQ(window_->RowDetails(1), QStringList({"Unknown encoder"}));
  EXPECT_EQ(ListRow(window_->lv, 1)->toolTip(2), "Unknown encoder.");
  EXPECT_EQ(ListRow(window_->lv, 0)->toolTip(2), "");
  // A double-click shows the row's log; a row that never ran shows why.
  dialogs_.calls.clear();
  DoubleClickRow(window_->lv, 1, 2);
  EXPECT_TRUE(dialogs_.calls.empty());
  ASSERT_NE(window_->LogWindow(), nullptr);
  EXPECT_TRUE(window_->LogWindow()->Log().contains("Unknown encoder"));
  EXPECT_EQ(window_->RowDetails(2), QStringList({"The encoder ended without an output file."}));
  ASSERT_EQ(window_->RowDetails(3).size(), 1);
  EXPECT_TRUE(window_->RowDetails(3)[0].startsWith("The job cannot be prepared"));
  DoubleClickRow(window_->lv, 3, 0);
  EXPECT_EQ(window_->LogWindow()->Log(), window_->RowDetails(3)[0]);
  EXPECT_EQ(shell_.calls, std::vector<std::string>{"PowerOff"});
}

// Power-off after the last row is announced by a minute's countdown that
// can be cancelled, and a system that refuses it is told of.
TEST_F(FileEditionTest, PowerOffIsAnnouncedAndItsRefusalTold) {
  Add({"a.avi"});
  window_->state.finish_action = 2;
  struct TCase {
    bool runs_out;
    std::string refusal;
    std::vector<std::string> shell;
    std::string told;  // the warning after the countdown, if any
  };
  const std::vector<TCase> cases = {
      {false, "", {}, ""},
      {true, "", {"PowerOff"}, ""},
      {true,
       "Failed to power off system via logind: Access denied",
       {"PowerOff"},
       "The computer could not be powered off: Failed to power off system via logind: Access "
       "denied"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.runs_out ? "runs out, refused: " + c.refusal : "cancelled");
    dialogs_.calls.clear();
    shell_.calls.clear();
    shell_.power_off_refusal = c.refusal;
    dialogs_.AnswerCountdown(c.runs_out);
    window_->RunCommand("converter");
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Statuses(), QStringList({"Finish"}));
    ASSERT_GE(dialogs_.calls.size(), 1u);
    EXPECT_EQ(dialogs_.calls[0].kind, DialogKind::kCountdown);
    EXPECT_EQ(dialogs_.calls[0].text, "The computer will power off in 60 s");
    EXPECT_EQ(shell_.calls, c.shell);
    ASSERT_EQ(dialogs_.calls.size(), c.told.empty() ? 1u : 2u);
    if (!c.told.empty()) {
      EXPECT_EQ(dialogs_.calls[1].kind, DialogKind::kWarning);
      EXPECT_EQ(dialogs_.calls[1].text, c.told);
    }
  }
}

TEST_F(FileEditionTest, StopDuringTheSecondJob) {
  Add({"a.avi", "slow.avi", "c.avi"});
  window_->state.finish_action = 2;
  window_->RunCommand("converter");
  ASSERT_TRUE(PumpEventsUntil([&] { return window_->RowStatus(1) == "50.00%"; }, 10000));
  window_->RunCommand("stopconverter");
  EXPECT_FALSE(window_->state.converting);
  EXPECT_FALSE(window_->ProgressBar1->isVisible());
  ASSERT_TRUE(WaitIdle());
  PumpEventsUntil([] { return false; }, 200);
  EXPECT_EQ(Statuses(), QStringList({"Finish", "Stop", "Status"}));
  EXPECT_TRUE(shell_.calls.empty());
}

// An encoder that stops making progress fails its row as stalled, once the
// limit has passed, and the queue goes on.
TEST_F(FileEditionTest, AStalledJobFailsAndTheQueueGoesOn) {
  Add({"slow.avi", "c.avi"});
  window_->Runner().SetStallLimit(1000);
  window_->RunCommand("converter");
  ASSERT_TRUE(WaitIdle(30000));
  EXPECT_EQ(Statuses(), QStringList({"Failed", "Finish"}));
  EXPECT_EQ(window_->RowDetails(0).last(), "the encoder stopped making progress");
}

// A source of unknown length: its Time says so, its size is "?", and its
// progress is the time done.
TEST_F(FileEditionTest, ASourceOfUnknownLengthConvertsTellingTheTimeDone) {
  Add({"raw.h264", "a.avi"});
  ASSERT_EQ(RowCount(window_->lv), 2);
  const auto raw = ListRow(window_->lv, 0);
  EXPECT_EQ(raw->text(2), "unknown");
  EXPECT_EQ(raw->text(TFmMain::kOutputSizeColumn), "?");
  EXPECT_EQ(ListRow(window_->lv, 1)->text(TFmMain::kOutputSizeColumn), "1.31MB");
  window_->RunCommand("converter");
  ASSERT_TRUE(PumpEventsUntil([&] { return window_->RowStatus(0) == "0:05 done"; }, 10000))
      << window_->RowStatus(0).toStdString();
  std::ofstream(Source("raw.h264") + ".go") << "";
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(Statuses(), QStringList({"Finish", "Finish"}));
}

TEST_F(FileEditionTest, AnUnwritableOutputFolderFailsTheRows) {
  Add({"a.avi"});
  window_->ed_output->setText("/proc/no/such/folder");
  window_->RunCommand("converter");
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(Statuses(), QStringList({"Failed"}));
  EXPECT_TRUE(window_->RowDetails(0)[0].contains("/proc/no/such/folder"));
}

// A window that ended without Exit leaves its list behind: the next start
// shows it again, converted rows with their outputs, the interrupted and
// waiting ones ready, and Convert goes on with those alone.
TEST_F(FileEditionTest, AWindowThatDidNotExitFindsItsListAgain) {
  Add({"a.avi", "wait b.avi", "c.avi"});
  window_->RunCommand("converter");
  ASSERT_TRUE(PumpEventsUntil(
      [&] { return window_->RowStatus(0) == "Finish" && window_->RowStatus(1).endsWith('%'); },
      10000));
  PumpEventsUntil([] { return false; }, 50);  // the journal follows each change
  // A crash leaves the journal as it stands.
  const std::string journal = TJournal::PathFor("framepress");
  std::ifstream in(journal, std::ios::binary);
  ASSERT_TRUE(in) << journal;
  const std::string left{std::istreambuf_iterator<char>(in), {}};
  window_->RunCommand("stopconverter");
  ASSERT_TRUE(WaitIdle());
  window_.reset();
  EXPECT_FALSE(std::filesystem::exists(journal)) << "a window that ends well takes its list along";
  std::ofstream(journal, std::ios::binary) << left;

  dialogs_.calls.clear();
  window_ = std::make_unique<TQueueMain>(dialogs_, shell_, "framepress", program_.path());
  window_->show();
  window_->ApplyProfile(103);
  window_->ed_output->setText(out_.path() + "/converted");
  ASSERT_EQ(window_->queue.Count(), 3);
  EXPECT_EQ(Statuses(), QStringList({"Finish", "Status", "Status"}));
  EXPECT_EQ(window_->queue.Item(0).output, out_.path().toStdString() + "/converted/a.avi");
  EXPECT_EQ(ListRow(window_->lv, 1)->text(0), "wait b");
  ASSERT_EQ(dialogs_.calls.size(), 1u);
  EXPECT_NE(dialogs_.calls[0].text.find("1 converted and 2 still to convert"), std::string::npos)
      << dialogs_.calls[0].text;

  Release("wait b.avi");
  window_->RunCommand("converter");
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(Statuses(), QStringList({"Finish", "Finish", "Finish"}));
  const std::string folder = out_.path().toStdString() + "/converted/";
  EXPECT_TRUE(std::filesystem::exists(folder + "wait b.avi"));
  EXPECT_FALSE(std::filesystem::exists(folder + "a_1.avi")) << "a converted row is not made again";

  // Clear ends the list and its journal; Exit too.
  dialogs_.AnswerConfirm(true);
  window_->RunCommand("clear");
  PumpEventsUntil([] { return false; }, 50);
  EXPECT_FALSE(std::filesystem::exists(journal));
  Add({"d.avi"});
  PumpEventsUntil([] { return false; }, 50);
  EXPECT_TRUE(std::filesystem::exists(journal));
  window_->close();
  EXPECT_FALSE(std::filesystem::exists(journal));
}

// Esc closes what is open, a drop-down list or a menu, and nothing more
// while two jobs run; with nothing open it stops the queue.
TEST_F(FileEditionTest, EscClosesWhatIsOpenAndStopsOnlyWhenNothingIs) {
  window_->jobs_at_once = 2;
  Add({"wait a.avi", "wait b.avi"});
  window_->RunCommand("converter");
  ASSERT_TRUE(PumpEventsUntil([&] { return Converting().size() == 2; }, 10000));
  // The key goes where it goes on a display: to what has the keyboard in
  // the open list or menu.
  const auto escape_closes = [&](const std::function<void()>& open) {
    open();
    ASSERT_TRUE(
        PumpEventsUntil([] { return QApplication::activePopupWidget() != nullptr; }, 3000));
    QWidget* popup = QApplication::activePopupWidget();
    QTest::keyClick(popup->focusWidget() ? popup->focusWidget() : popup, Qt::Key_Escape);
    EXPECT_TRUE(PumpEventsUntil([] { return QApplication::activePopupWidget() == nullptr; }, 3000));
    EXPECT_TRUE(window_->state.converting);
    EXPECT_EQ(Converting().size(), 2u);
  };
  escape_closes([&] { window_->cb_videobitrate->showPopup(); });
  escape_closes([&] { window_->pop_file->popup(window_->mapToGlobal(QPoint(20, 20))); });
  QTest::keyClick(window_.get(), Qt::Key_Escape);
  EXPECT_FALSE(window_->state.converting);
  EXPECT_EQ(Statuses(), QStringList({"Stop", "Stop"}));
  ASSERT_TRUE(WaitIdle());
}

// How the queue went stays in the window's line until the next command;
// pointing at the skin meanwhile tells nothing over it.
TEST_F(FileEditionTest, TheEndOfAQueueIsToldUntilTheNextCommand) {
  const auto line = [&] {
    return dynamic_cast<skin::TSkinObject&>(*window_->held.hint).Text().toStdString();
  };
  Add({"a.avi", "fail b.avi", "c.avi"});
  window_->RunCommand("converter");
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(line(), "2 converted, 1 failed, 0:00");
  window_->Skin1MouseMove(window_->Skin1, window_->held.hint, 1, 1);
  EXPECT_EQ(line(), "2 converted, 1 failed, 0:00");
  window_->RunCommand("remove");
  EXPECT_EQ(line(), "Welcome to use framepress.");
}

TEST_F(FileEditionTest, ProgressTexts) {
  Add({"a.avi"});
  window_->state.current_item = 0;
  const struct {
    int points;
    const char* text;
  } cases[] = {{0, "00.00%"}, {705, "07.05%"}, {9999, "99.99%"}, {10000, "100.00%"}};
  for (const auto& c : cases) {
    window_->ShowProgress(c.points);
    EXPECT_EQ(window_->RowStatus(0), c.text);
    EXPECT_EQ(window_->ProgressBar1->value(), c.points);
  }
  window_->ShowProgress(-1);  // a source without a duration moves nothing
  EXPECT_EQ(window_->RowStatus(0), "100.00%");
  EXPECT_EQ(window_->ProgressBar1->value(), 10000);
}

// Jobs at once: never more rows converting than asked, the next row taking
// the first slot that comes free, every row finished, and the action after
// the last row once, not when the first slot finds no row left. Three jobs
// run on any machine: the window takes what it is set to.
TEST_F(FileEditionTest, JobsAtOnceRunSideBySideAndTheActionComesAfterTheLast) {
  for (const int jobs : {2, 3}) {
    SCOPED_TRACE("jobs at once: " + std::to_string(jobs));
    dialogs_.AnswerConfirm(true);
    window_->RunCommand("clear");
    shell_.calls.clear();
    shell_.notices.clear();
    std::vector<std::string> names;
    for (int n = 0; n < jobs + 1; ++n)
      names.push_back("wait " + std::to_string(jobs) + std::string(1, 'a' + n) + ".avi");
    names.push_back("last.avi");
    Add(names);
    window_->jobs_at_once = jobs;
    window_->state.finish_action = 1;
    window_->RunCommand("converter");
    std::vector<int> first(jobs);
    std::iota(first.begin(), first.end(), 0);
    ASSERT_TRUE(PumpEventsUntil([&] { return Converting() == first; }, 10000));
    EXPECT_EQ(window_->RowStatus(jobs), "Status") << "no more jobs than asked";
    // The second row ends first: its slot takes the next row.
    Release(names[1]);
    ASSERT_TRUE(PumpEventsUntil([&] { return window_->RowStatus(1) == "Finish"; }, 10000));
    ASSERT_TRUE(PumpEventsUntil([&] { return window_->RowStatus(jobs) == "50.00%"; }, 10000));
    EXPECT_EQ(Converting().size(), static_cast<size_t>(jobs));
    for (int n = 0; n < jobs + 1; ++n)
      if (n != 1) Release(names[n]);
    // "last" ran through alone while the others waited; the slots ran dry
    // one after another, and the action waited for the last of them.
    ASSERT_TRUE(WaitIdle());
    QStringList finished;
    for (size_t n = 0; n < names.size(); ++n) finished << "Finish";
    EXPECT_EQ(Statuses(), finished);
    for (const std::string& name : names) {
      const std::string output =
          out_.path().toStdString() + "/converted/" + name.substr(0, name.size() - 4) + ".avi";
      std::ifstream file(output);
      std::string text;
      file >> text;
      EXPECT_EQ(text, "converted") << output;
    }
    EXPECT_EQ(shell_.calls,
              std::vector<std::string>{"OpenFolder:" + out_.path().toStdString() + "/converted"});
    EXPECT_EQ(shell_.notices,
              std::vector<std::string>{std::to_string(names.size()) + " converted"});
    EXPECT_FALSE(window_->ProgressBar1->isVisible());
    EXPECT_EQ(window_->windowTitle(), "framepress");
  }
}

// Stop ends every job under way: each row says "Stop", rows not started
// keep their text, no encoder is left and nothing runs after.
TEST_F(FileEditionTest, StopEndsEveryJobUnderWay) {
  Add({"a.avi", "wait b.avi", "wait c.avi", "d.avi"});
  window_->jobs_at_once = 2;
  window_->state.finish_action = 2;
  window_->RunCommand("converter");
  ASSERT_TRUE(PumpEventsUntil([&] { return Converting() == std::vector<int>{1, 2}; }, 10000));
  // The stand-ins' shells fork a sleep now and then: a fork holds their
  // command line until it turns into the sleep.
  ASSERT_TRUE(PumpEventsUntil(
      [&] { return fixtures::ProcessesWith(sources_.path().toStdString()).size() == 2u; }, 5000));
  window_->RunCommand("stopconverter");
  EXPECT_FALSE(window_->state.converting);
  EXPECT_FALSE(window_->ProgressBar1->isVisible());
  EXPECT_EQ(Statuses(), QStringList({"Finish", "Stop", "Stop", "Status"}));
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(Statuses(), QStringList({"Finish", "Stop", "Stop", "Status"}));
  EXPECT_TRUE(PumpEventsUntil(
      [&] { return fixtures::ProcessesWith(sources_.path().toStdString()).empty(); }, 5000));
  EXPECT_FALSE(std::filesystem::exists(out_.path().toStdString() + "/converted/wait b.avi"));
  EXPECT_TRUE(shell_.calls.empty());
  EXPECT_TRUE(shell_.notices.empty());
  // Each stopped row keeps its log.
  EXPECT_TRUE(ListRow(window_->lv, 2)->data(0, TFmMain::kLogRole).toString().contains(
      "time=5.00"));
  // The next Convert runs again, the stopped rows too.
  Release("wait b.avi");
  Release("wait c.avi");
  window_->RunCommand("converter");
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(Statuses(), QStringList({"Finish", "Finish", "Finish", "Finish"}));
}

// A window that goes while jobs run side by side ends them all, and nothing
// starts after them.
TEST_F(FileEditionTest, AWindowThatGoesEndsEveryJobUnderWay) {
  Add({"wait a.avi", "wait b.avi", "c.avi"});
  window_->jobs_at_once = 2;
  window_->RunCommand("converter");
  ASSERT_TRUE(PumpEventsUntil([&] { return Converting() == std::vector<int>{0, 1}; }, 10000));
  window_.reset();
  EXPECT_TRUE(PumpEventsUntil(
      [&] { return fixtures::ProcessesWith(sources_.path().toStdString()).empty(); }, 5000));
  EXPECT_FALSE(std::filesystem::exists(out_.path().toStdString() + "/converted/c.avi"));
}

// Rows of one name started side by side plan outputs of their own: the same
// file added twice, and a file of that name from another folder.
TEST_F(FileEditionTest, RowsOfOneNameStartedTogetherGetOutputsOfTheirOwn) {
  std::filesystem::create_directory(sources_.path().toStdString() + "/other");
  const std::string other = sources_.path().toStdString() + "/other/wait a.avi";
  std::ofstream(other) << "x";
  Add({"wait a.avi", "wait a.avi"});
  dialogs_.AnswerOpenFiles({other});
  window_->RunCommand("openfiles");
  ASSERT_EQ(RowCount(window_->lv), 3);
  window_->jobs_at_once = 3;
  window_->RunCommand("converter");
  ASSERT_TRUE(PumpEventsUntil([&] { return Converting().size() == 3; }, 10000));
  std::ofstream(other + ".go") << "";
  Release("wait a.avi");
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(Statuses(), QStringList({"Finish", "Finish", "Finish"}));
  const std::string out = out_.path().toStdString() + "/converted/";
  for (const char* name : {"wait a.avi", "wait a_1.avi", "wait a_2.avi"})
    EXPECT_TRUE(std::filesystem::exists(out + name)) << name;
}

// With jobs side by side the title and the bar tell the whole queue, each
// row weighted by its length: a short row done and a long one just begun
// are not half the queue.
TEST_F(FileEditionTest, TheTitleWeighsRowsRunningAtOnceByTheirLengths) {
  window_->QueueProgress().SetClock([] { return 0.0; });  // no time left shown, however slow
  Add({"wait a.avi", "wait b.avi", "wait c.avi"});
  window_->queue.Edit(1).source.duration = "00:00:30";
  window_->queue.Edit(2).source.duration = "00:00:40";
  window_->jobs_at_once = 2;
  window_->RunCommand("converter");
  // Row 0 is at 5 s of 10, row 1 at 5 s of 30: 10 s of the queue's 80.
  ASSERT_TRUE(PumpEventsUntil([&] { return window_->RowStatus(1) == "16.67%"; }, 10000))
      << window_->RowStatus(1).toStdString();
  ASSERT_TRUE(PumpEventsUntil([&] { return window_->RowStatus(0) == "50.00%"; }, 10000));
  EXPECT_EQ(window_->windowTitle(), "framepress - 12% - 2 of 3");
  EXPECT_EQ(window_->ProgressBar1->value(), 1250);
  Release("wait a.avi");
  // Row 0 done, row 2 at 5 s of 40: 20 s of 80.
  ASSERT_TRUE(PumpEventsUntil([&] { return window_->RowStatus(2) == "12.50%"; }, 10000));
  EXPECT_EQ(window_->windowTitle(), "framepress - 25% - 3 of 3");
  EXPECT_EQ(window_->ProgressBar1->value(), 2500);
  Release("wait b.avi");
  Release("wait c.avi");
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(window_->windowTitle(), "framepress");
}

// Convert on an empty list converts nothing and says what comes first, in
// the window's line, until the next command.
TEST_F(FileEditionTest, AnEmptyListConvertsNothing) {
  const auto line = [&] {
    return dynamic_cast<skin::TSkinObject&>(*window_->held.hint).Text().toStdString();
  };
  window_->RunCommand("converter");
  EXPECT_FALSE(window_->state.converting);
  EXPECT_TRUE(dialogs_.calls.empty());
  EXPECT_TRUE(shell_.calls.empty());
  EXPECT_EQ(line(), "Add files first.");
  window_->Skin1MouseMove(window_->Skin1, window_->held.hint, 1, 1);
  EXPECT_EQ(line(), "Add files first.");
  Add({"a.avi"});
  EXPECT_EQ(line(), "Welcome to use framepress.");
}

// A file of sound alone has no picture size to show; rows whose names are
// the same without the extension show it, and only while they collide.
// The outputs keep their names.
TEST_F(FileEditionTest, AudioRowsShowNoSizeAndNamesThatCollideShowTheirExtension) {
  Add({"song.mp3", "song.flac", "song.m4a", "clip.avi"});
  QTreeView* lv = window_->lv;
  ASSERT_EQ(RowCount(lv), 4);
  QStringList names, sizes;
  for (int row = 0; row < 4; ++row) {
    names << ListRow(lv, row)->text(0);
    sizes << ListRow(lv, row)->text(1);
  }
  EXPECT_EQ(names, QStringList({"song.mp3", "song.flac", "song.m4a", "clip"}));
  EXPECT_EQ(sizes, QStringList({"", "", "", "640x480"}));
  EXPECT_EQ(window_->queue.Item(0).source.frame_size, "320x240");  // what estimates assume
  EXPECT_EQ(window_->queue.Item(0).shown, "song");
  // Removed down to one, the name stands alone again.
  for (int removed = 0; removed < 2; ++removed) {
    lv->clearSelection();
    ListRow(lv, 0)->setSelected(true);
    window_->RunCommand("remove");
  }
  ASSERT_EQ(RowCount(lv), 2);
  EXPECT_EQ(ListRow(lv, 0)->text(0), "song");
}

}  // namespace
}  // namespace fp
