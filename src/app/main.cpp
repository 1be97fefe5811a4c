#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QTimer>
#include <clocale>

#include "app/fm_main.h"
#include "batch/batch_run.h"
#include "platform/program_info.h"
#include "platform/qt_shell.h"
#include "ui/app_dialogs.h"

int main(int argc, char** argv) {
  fp::InitProgramInfo(argv[0]);
  // --convert and --list-profiles run without a window, and need no display.
  if (const std::optional<int> status = fp::BatchMain(argc, argv)) return *status;
  QApplication app(argc, argv);
  // The desktop matches the windows to their entry and icon by these.
  QGuiApplication::setDesktopFileName(
      QString::fromStdString(fp::DesktopEntryId(fp::ExecutableName())));
  QApplication::setWindowIcon(QIcon::fromTheme(QString::fromLatin1(fp::kApplicationId)));
  // Qt takes the user's locale; the preview's player reads numbers only in "C".
  std::setlocale(LC_NUMERIC, "C");
  fp::TAppDialogs dialogs;
  fp::QtShell shell;
  fp::TFmMain fm_main(
      {dialogs, shell, QString::fromStdString(fp::ProgramFolder()), fp::ExecutableName()});
  if (fm_main.SkinFailed()) return 1;
  fm_main.show();
  // Files, folders or a disc named on the command line are added once the
  // window is up, as if dropped on its list.
  const std::vector<std::string> paths =
      fp::StartPaths(argc, argv, QDir::currentPath().toStdString());
  if (!paths.empty())
    QTimer::singleShot(0, &fm_main, [&fm_main, paths] { fm_main.AddPaths(paths); });
  return app.exec();
}
