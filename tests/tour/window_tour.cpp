#include "tour/window_tour.h"

#include <sys/stat.h>

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QToolTip>
#include <QMessageBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTreeView>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "app/fm_main.h"
#include "common/fake_dialogs.h"
#include "common/fake_shell.h"
#include "fixtures/dvd_fixture.h"
#include "platform/countdown_box.h"
#include "platform/qt_dialogs.h"
#include "platform/tthread.h"
#include "profiles/picker.h"
#include "ui/fm_about.h"
#include "ui/fm_dir.h"
#include "ui/fm_set.h"
#include "common/list_rows.h"

namespace fp::tour {

namespace {

using fp::testing::DoubleClickRow;
using fp::testing::ListRow;
using fp::testing::RowCount;

// Probes describe any file (one by one or through one process); a conversion of a name holding "fail" fails,
// one holding "slow" stays at half way (a fifth of the way for "early")
// until it is stopped.
constexpr const char* kEncoder = R"(#!/bin/bash
banner='Input #0, mov:\r\n  Duration: 00:01:40.00, start: 0.0, bitrate: 1100 kb/s\r\n    Stream #0:0: Video: h264, yuv420p, 1280x720, 1000 kb/s, 25 fps\r\n    Stream #0:1: Audio: aac, 44100 Hz, stereo, 100 kb/s\r\n'
# The window reads files through one process: a path and an answer each,
# both ending in a zero byte.
if [ "$1" = --probe-each ]; then
  while IFS= read -r -d '' path; do printf "$banner\0"; done
  exit 0
fi
if [ "$#" -eq 2 ]; then
  printf "$banner"
  exit 1
fi
for last; do :; done
case "$3" in
  *fail*) printf '[h264 @ 0x5581] Invalid NAL unit size (1208 > 322).\r\n[h264 @ 0x5581] Error splitting the input into NAL units.\r\nframe=  142 fps=0.0 q=-1.0 Lsize=     512kB time=00:00:05.70 bitrate= 735.8kbits/s\r\nregister.dat: the source ended at 5.70 s of 100.00 s\r\n'; exit 1 ;;
esac
case "$3" in
  *early*) printf 'frame=1 time=20.00 bitrate=800.0kbits/s\r' ;;
  *) printf 'frame=1 time=50.00 bitrate=800.0kbits/s\r' ;;
esac
case "$3" in
  *slow*) sleep 30 ;;
esac
echo converted > "$last"
)";

// A profile of each picker panel, the sub-panels last but today's formats.
constexpr int kPanelProfiles[] = {1,  8,  15,  22,  27,  34,  41,  46,  53,  60,  68, 75,
                                  83, 91, 99,  102, 110, 118, 125, 143, 140, 144, 147};

// The program folder of the build with the scripted encoder in it.
class TProgramFolder {
 public:
  TProgramFolder() {
    const QString bin = QString::fromLatin1(FP_BIN_DIR);
    for (const char* name : {"skn.skn", "profiles.qel", "images"})
      QFile::link(bin + "/" + name, Path() + "/" + name);
    const std::string encoder = Path().toStdString() + "/register.dat";
    std::ofstream(encoder) << kEncoder;
    chmod(encoder.c_str(), 0755);
  }
  QString Path() const { return dir_.path(); }

 private:
  QTemporaryDir dir_;
};

class TTour {
 public:
  TTour(const TVisit& visit, QSize window_size) : visit_(visit), window_size_(window_size) {}

  void FileEdition() {
    auto window = OpenWindow("framepress", program_.Path());
    window->ApplyProfile(1);
    Scene("file-empty", window.get());
    Add(*window, {"Holiday in the mountains with the whole family, summer 2024 (part one).mp4",
                  "interview.avi", "clip.mkv"});
    ListRow(window->lv, 0)->setSelected(true);
    Scene("file-list", window.get());
    OpenList("file-quality-list", window->cb_videobitrate, window.get());
    Menus(*window, {"file", "help"});
    Add(*window, {"to be removed.avi"});
    window->lv->clearSelection();
    ListRow(window->lv, 3)->setSelected(true);
    window->activateWindow();
    window->lv->setFocus();
    window->RunCommand("remove");
    Scene("file-removed", window.get());
    for (int profile : kPanelProfiles) {
      window->ApplyProfile(profile);
      window->Picker().Open(profile);
      Scene(QStringLiteral("file-picker-%1").arg(profile), window.get());
      window->Picker().Close();
    }
    window->ApplyProfile(110);
    Queue(*window);
    QueueSideBySide(*window);
    Dialogs(*window);
    window->close();
  }

  void DvdEdition() {
    auto window = OpenWindow("framepress-dvd", QString::fromLatin1(FP_BIN_DIR));
    window->ApplyProfile(114);
    Scene("dvd-empty", window.get());
    dialogs_.AnswerChooseFolder(fixtures::DvdFolder("two_sets"));
    window->RunCommand("dvdopen");
    Scene("dvd-titles", window.get());
    OpenList("dvd-audio-list", window->cb_audio, window.get());
    Menus(*window, {"dvdfile"});
    window->RunCommand("chapter");
    window->lv->clearSelection();
    ListRow(window->lv, 1)->setSelected(true);
    Scene("dvd-chapters", window.get());
    window->close();
  }

 private:
  std::unique_ptr<TFmMain> OpenWindow(const std::string& exe, const QString& folder) {
    auto window = std::make_unique<TFmMain>(TServices{dialogs_, shell_, folder, exe});
    window->show();
    window->resize(window_size_);
    PumpEventsUntil([] { return false; }, 50);
    return window;
  }

  void Scene(const QString& name, QWidget* window) {
    PumpEventsUntil([] { return false; }, 30);
    visit_(name, window);
  }

  // A drop-down list open over its window.
  void OpenList(const QString& name, QComboBox* list, QWidget* window) {
    list->showPopup();
    Scene(name, window);
    list->hidePopup();
  }

  void Add(TFmMain& window, const std::vector<std::string>& names) {
    std::vector<std::string> paths;
    for (const std::string& name : names) {
      paths.push_back(sources_.path().toStdString() + "/" + name);
      std::ofstream(paths.back()) << "x";
    }
    const int before = RowCount(window.lv);
    dialogs_.AnswerOpenFiles(paths);
    window.RunCommand("openfiles");
    // Scenes of an empty list drawn as a full one would say nothing.
    const int after = before + static_cast<int>(paths.size());
    if (!PumpEventsUntil([&] { return RowCount(window.lv) == after; }, 10000))
      throw std::runtime_error("the tour's files were not added: the stand-in encoder did not "
                               "describe them");
  }

  void Menus(TFmMain& window, std::initializer_list<const char*> names) {
    for (const char* name : names) {
      window.RunCommand(QString::fromLatin1(name));
      QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      Scene(QStringLiteral("%1-menu").arg(name), &window);
      if (menu) menu->hide();
    }
  }

  // A conversion under way, then one that failed.
  void Queue(TFmMain& window) {
    dialogs_.AnswerConfirm(true);
    window.RunCommand("clear");
    Add(window, {"fail on purpose.avi", "slow holiday film.mp4", "later.mkv"});
    window.ed_output->setText(out_.path() +
                              "/a folder with a rather long name for converted films");
    window.RunCommand("converter");
    PumpEventsUntil([&] { return window.RowStatus(1).endsWith('%'); }, 10000);
    Scene("file-converting", &window);
    window.RunCommand("stopconverter");
    PumpEventsUntil([&] { return !window.state.converting && !window.Runner().JobRunning(); },
                    10000);
    window.lv->clearSelection();
    ListRow(window.lv, 0)->setSelected(true);
    Scene("file-failed", &window);
    // The failed row's tooltip, as the pointer resting on its status shows it.
    const QModelIndex status = window.model->index(0, window.model->columnCount() - 1);
    const QRect cell = window.lv->visualRect(status);
    QToolTip::showText(window.lv->viewport()->mapToGlobal(cell.center()),
                       status.data(Qt::ToolTipRole).toString(), window.lv->viewport(), cell);
    // Pictured at once: the tip goes as soon as the window is activated.
    visit_("file-failed-tooltip", &window);
    QToolTip::hideText();
  }

  // Two jobs at once, the rows after them waiting.
  void QueueSideBySide(TFmMain& window) {
    dialogs_.AnswerConfirm(true);
    window.RunCommand("clear");
    Add(window, {"slow concert recording.mp4", "slow early holiday film.mkv", "interview.avi",
                 "later.mkv"});
    window.jobs_at_once = 2;
    window.RunCommand("converter");
    PumpEventsUntil(
        [&] { return window.RowStatus(0).endsWith('%') && window.RowStatus(1).endsWith('%'); },
        10000);
    window.lv->clearSelection();
    Scene("file-converting-two", &window);
    window.RunCommand("stopconverter");
    PumpEventsUntil([&] { return !window.JobsRunning(); }, 10000);
    window.jobs_at_once = 1;
  }

  void Dialogs(TFmMain& window) {
    TFmSet& settings = window.FmSet();
    settings.rg_finish_items->button(1)->setChecked(true);
    settings.sp_jobs->setValue(2);
    settings.show();
    Scene("settings", &settings);
    settings.hide();

    TFmAbout& about = window.FmAbout();
    about.Prepare(window.state.exe_name);
    about.show();
    Scene("about", &about);
    about.hide();

    TFmDir chooser(&window);
    chooser.Prepare("Output Directory", QDir::homePath().toStdString());
    chooser.show();
    PumpEventsUntil([] { return false; }, 300);  // the tree is read in the background
    Scene("folder-chooser", &chooser);
    chooser.hide();

    QMessageBox box(QMessageBox::Warning, QStringLiteral("framepress"),
                    QStringLiteral("Please first stop convert!"), QMessageBox::Ok, &window);
    box.show();
    Scene("message-box", &box);
    box.hide();

    TCountdownBox countdown(
        &window, QStringLiteral("framepress"),
        [](int left) { return QString::fromStdString(PowerOffCountdownText(left)); },
        kPowerOffSeconds);
    countdown.show();
    Scene("power-off-countdown", &countdown);
    countdown.hide();

    const std::unique_ptr<QFileDialog> files = QtDialogs::MakeOpenDialog(
        &window, "", "Videos (*.avi *.mp4);;All files (*)", sources_.path().toStdString(), true);
    files->show();
    Scene("open-file-dialog", files.get());
    files->hide();
  }

  TVisit visit_;
  QSize window_size_;
  FakeDialogs dialogs_;
  FakeShell shell_;
  TProgramFolder program_;
  QTemporaryDir sources_, out_;
};

}  // namespace

bool Walk(const TVisit& visit, QString* why, QSize window_size) {
  TTour tour(visit, window_size);
  try {
    tour.FileEdition();
    tour.DvdEdition();
  } catch (const std::exception& error) {
    if (why) *why = QString::fromStdString(error.what());
    return false;
  }
  return true;
}

}  // namespace fp::tour
