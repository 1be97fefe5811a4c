// Runs one piece of the program for make bench, offscreen:
//   app_probe empty     an empty Qt window shown, then exit
//   app_probe startup   the main window created and shown (through FormShow)
//   app_probe apply     prints the median milliseconds of applying a profile
//                       with 1,000 rows in the list
//   app_probe dvdlist F prints the median milliseconds per listed item of
//                       Add DVD on folder F in the chapter view, and the
//                       number of items
//   app_probe add F N   prints the seconds Add Folder takes on folder F with
//                       N probes at a time, and the number of rows added
//   app_probe preview CLIP SECONDS   the preview library playing CLIP
//   app_probe null CLIP SECONDS      mpv playing CLIP to no output
//   app_probe mpv CLIP SECONDS       mpv drawing CLIP at the pane's size alone
#include <QApplication>
#include <QTemporaryDir>
#include <QTreeView>
#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/fm_main.h"
#include "app_probe/preview_play.h"
#include "common/fake_dialogs.h"
#include "common/fake_shell.h"

namespace {

int Startup(bool main_window) {
  if (!main_window) {
    QWidget window;
    window.resize(750, 540);
    window.show();
    QCoreApplication::processEvents();
    return 0;
  }
  fp::FakeDialogs dialogs;
  fp::FakeShell shell;
  fp::TFmMain window({dialogs, shell, FP_BIN_DIR, "framepress"});
  window.show();
  QCoreApplication::processEvents();
  return dialogs.calls.empty() ? 0 : 1;
}

int Apply() {
  fp::FakeDialogs dialogs;
  fp::FakeShell shell;
  fp::TFmMain window({dialogs, shell, FP_BIN_DIR, "framepress"});
  window.show();
  window.lv->show();
  for (int row = 0; row < 1000; ++row) {
    fp::TQueueItem item;
    item.source = {"/v/clip.avi", "640x480", "00:10:00", "1500", "128", ""};
    item.caption = item.shown = "clip";
    window.queue.Append(item);
  }
  std::vector<double> times;
  for (int i = 0; i < 41; ++i) {
    const int profile = i % 2 ? 103 : 27;
    const auto start = std::chrono::steady_clock::now();
    window.ApplyProfile(profile);
    QCoreApplication::processEvents();
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
  }
  std::sort(times.begin(), times.end());
  std::printf("%.3f\n", times[times.size() / 2]);
  return dialogs.calls.empty() ? 0 : 1;
}

int DvdList(const char* folder) {
  fp::FakeDialogs dialogs;
  fp::FakeShell shell;
  fp::TFmMain window({dialogs, shell, FP_BIN_DIR, "framepress-dvd"});
  window.show();
  window.RunCommand("chapter");  // an empty list: only the view changes
  std::vector<double> times;
  int items = 0;
  for (int i = 0; i < 31; ++i) {
    dialogs.AnswerChooseFolder(folder);
    const auto start = std::chrono::steady_clock::now();
    window.RunCommand("dvdopen");
    QCoreApplication::processEvents();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    items = window.queue.Count();
    if (items == 0) return 1;
    times.push_back(ms / items);
  }
  std::sort(times.begin(), times.end());
  std::printf("%.3f %d\n", times[times.size() / 2], items);
  return window.state.title_view || dialogs.calls.size() != 31 ? 1 : 0;
}

int AddFolder(const char* folder, int at_once) {
  fp::FakeDialogs dialogs;
  fp::FakeShell shell;
  fp::TFmMain window({dialogs, shell, FP_BIN_DIR, "framepress"});
  window.show();
  QCoreApplication::processEvents();
  window.ProbePool().SetSlots(at_once);
  dialogs.AnswerChooseFolder(folder);
  const auto start = std::chrono::steady_clock::now();
  window.RunCommand("openfolder");
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%.3f %d\n", seconds, window.queue.Count());
  // Only the folder chooser was shown: every file was added.
  return dialogs.calls.size() == 1 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QTemporaryDir config;
  setenv("XDG_CONFIG_HOME", config.path().toUtf8().constData(), 1);
  // Nor the user's list: a window of theirs would hold its journal.
  QTemporaryDir state;
  setenv("XDG_STATE_HOME", state.path().toUtf8().constData(), 1);
  setenv("FRAMEPRESS_PREVIEW_MPV", "ao=null", 1);
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  const char* mode = argc > 1 ? argv[1] : "";
  if (!std::strcmp(mode, "empty")) return Startup(false);
  if (!std::strcmp(mode, "startup")) return Startup(true);
  if (!std::strcmp(mode, "apply")) return Apply();
  if (!std::strcmp(mode, "dvdlist") && argc > 2) return DvdList(argv[2]);
  if (!std::strcmp(mode, "add") && argc > 3) return AddFolder(argv[2], std::atoi(argv[3]));
  if (argc > 3 && !std::strcmp(mode, "preview"))
    return probe::PreviewPlay(argv[2], std::atof(argv[3]));
  if (argc > 3 && !std::strcmp(mode, "null")) return probe::NullPlay(argv[2], std::atof(argv[3]));
  if (argc > 3 && !std::strcmp(mode, "mpv"))
    return probe::SoftwarePlay(argv[2], std::atof(argv[3]));
  std::fprintf(
      stderr,
      "usage: app_probe empty|startup|apply|dvdlist folder|add folder n|preview|null|mpv\n");
  return 2;
}
