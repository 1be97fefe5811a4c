// A main window for tests: fake dialogs and shell, the real skin from the
// program folder, and the operations of other parts recorded by name.
#pragma once

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <string>
#include <vector>

#include "app/fm_main.h"
#include "common/fake_dialogs.h"
#include "common/fake_shell.h"

namespace fp::testing {

// Drops local paths on a widget as a file manager would, and lets the
// window act on them. True when the drop was taken.
inline bool DropPaths(QWidget* target, const std::vector<std::string>& paths) {
  auto* mime = new QMimeData;
  QList<QUrl> urls;
  // From the path's bytes, as a file manager writes them: a name that is
  // not UTF-8 is percent-encoded byte for byte.
  for (const std::string& path : paths)
    urls << QUrl::fromEncoded("file://" + QByteArray::fromStdString(path).toPercentEncoding("/"));
  mime->setUrls(urls);
  const QPointF at(10, 10);
  QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &enter);
  if (!enter.isAccepted()) {
    delete mime;
    return false;
  }
  QDropEvent drop(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &drop);
  delete mime;
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  return drop.isAccepted();
}

class TRecordingMain : public TFmMain {
 public:
  TRecordingMain(FakeDialogs& dialogs, FakeShell& shell, const std::string& exe_name,
                 const QString& program_folder = QString::fromLatin1(FP_BIN_DIR))
      : TFmMain({dialogs, shell, program_folder, exe_name}) {}

  std::vector<std::string> operations;

  // The window's own settings and picker steps, for the tests that want them.
  void RealLoadSettings() { TFmMain::LoadSettings(); }
  void RealSaveSettings() { TFmMain::SaveSettings(); }

 protected:
  void OpenPicker(int profile) override { Record("OpenPicker " + std::to_string(profile)); }
  void ClosePicker() override { Record("ClosePicker"); }
  void LoadPickerImages() override { Record("LoadPickerImages"); }
  void LoadSettings() override { Record("LoadSettings"); }
  void SaveSettings() override { Record("SaveSettings"); }
  void AddFiles() override { Record("AddFiles"); }
  void AddFolder() override { Record("AddFolder"); }
  void RemoveItems() override { Record("RemoveItems"); }
  void ClearItems() override { Record("ClearItems"); }
  void SwitchView() override { Record("SwitchView"); }
  void AddIfo() override { Record("AddIfo"); }
  void AddDvd() override { Record("AddDvd"); }
  void SelectAll() override { Record("SelectAll"); }
  void UnselectAll() override { Record("UnselectAll"); }
  void StartQueue() override { Record("StartQueue"); }
  void StopQueue() override { Record("StopQueue"); }
  void PlayPreview() override { Record("PlayPreview"); }
  void StopPlay() override { Record("StopPlay"); }
  void PausePlay() override { Record("PausePlay"); }
  void PlayBarMouseDown() override { Record("PlayBarMouseDown"); }
  void PlayBarMouseUp() override { Record("PlayBarMouseUp"); }

 private:
  void Record(const std::string& name) { operations.push_back(name); }
};

}  // namespace fp::testing
