#include <QApplication>
#include <QIcon>
#include <QSessionManager>
#include <QTimer>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "app/fm_main.h"
#include "batch/batch_run.h"
#include "platform/home_folder.h"
#include "platform/program_info.h"
#include "platform/qt_shell.h"
#include "ui/app_dialogs.h"

namespace {

// Qt aborts when no display can be opened; while the application starts, a
// fatal message becomes our one line and exit status 2, and the messages
// before it are held back so that a start that works still shows them.
std::vector<std::pair<QtMsgType, QString>>* held_messages = nullptr;

void HoldOrRefuse(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type == QtFatalMsg) {
    const std::string line = fp::DropExeSuffix(fp::ExecutableName()) +
                             ": cannot open a display; use --convert to convert without a window\n";
    std::fputs(line.c_str(), stderr);
    std::_Exit(2);
  }
  held_messages->emplace_back(type, text);
}

}  // namespace

int main(int argc, char** argv) {
  fp::InitProgramInfo(argv[0]);
  fp::SettleHomeVariable();
  // --convert and --list-profiles run without a window, and need no display.
  std::vector<std::string> args;
  if (const std::optional<int> status = fp::BatchMain(argc, argv, args)) return *status;
  // Our arguments are ours alone: Qt sees none of them, so a file named like
  // one of its options stays a file.
  int qt_argc = 1;
  std::vector<std::pair<QtMsgType, QString>> held;
  held_messages = &held;
  const QtMessageHandler qt_handler = qInstallMessageHandler(HoldOrRefuse);
  QApplication app(qt_argc, argv);
  qInstallMessageHandler(qt_handler);
  held_messages = nullptr;
  for (const auto& [type, text] : held) qt_message_output(type, QMessageLogContext(), text);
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
#if QT_CONFIG(sessionmanager)
  QObject::connect(&app, &QGuiApplication::commitDataRequest, &fm_main,
                   [&fm_main](QSessionManager&) { fm_main.SessionEnding(); });
#endif
  // Files, folders or a disc named on the command line are added once the
  // window is up, as if dropped on its list.
  if (!args.empty())
    QTimer::singleShot(0, &fm_main, [&fm_main, args] { fm_main.AddStartPaths(args); });
  return app.exec();
}
