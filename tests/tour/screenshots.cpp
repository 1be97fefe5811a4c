// Renders every window of the program in every state into PNG files, so the
// whole program can be looked at in a minute: `make screenshots`.
//
//   screenshots FOLDER
//
// Each scene's window is one file, with the menus and drop-down lists open
// over it drawn in: FOLDER/750x540/ with the main window at its least size,
// FOLDER/1280x800/ with it made larger. Texts that do not fit are listed on
// stderr.
#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>
#include <cstdio>

#include "tour/text_fit.h"
#include "tour/window_tour.h"

namespace {

// The window with the popups and tooltips that lie over it.
QImage Picture(QWidget* window) {
  QImage image = window->grab().toImage();
  QPainter painter(&image);
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top == window || !top->isVisible() ||
        (top->windowType() != Qt::Popup && top->windowType() != Qt::ToolTip))
      continue;
    painter.drawPixmap(top->geometry().topLeft() - window->geometry().topLeft(), top->grab());
  }
  return image;
}

// The offscreen platform's notes on what it cannot do say nothing about the program.
void Quiet(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.startsWith(QLatin1String("This plugin does not support"))) return;
  std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // The tour never touches the user's own settings.
  QTemporaryDir config_home;
  setenv("XDG_CONFIG_HOME", config_home.path().toUtf8().constData(), 1);
  qInstallMessageHandler(Quiet);
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: screenshots FOLDER\n");
    return 2;
  }
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  if (!QDir().mkpath(folder.path())) {
    std::fprintf(stderr, "screenshots: cannot make %s\n", argv[1]);
    return 1;
  }
  int written = 0, cut = 0;
  bool whole = true;
  for (const QSize size : {fp::tour::kLeastSize, fp::tour::kLargeSize}) {
    const QString name = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    const QDir sized(folder.filePath(name));
    if (!QDir().mkpath(sized.path())) {
      std::fprintf(stderr, "screenshots: cannot make %s\n", qPrintable(sized.path()));
      return 1;
    }
    QString why;
    const bool walked = fp::tour::Walk(
        [&](const QString& scene, QWidget* window) {
          // The picture first: the check opens and closes the drop-down lists.
          if (Picture(window).save(sized.filePath(scene + ".png"))) ++written;
          for (const QString& text : fp::tour::CutTexts(window)) {
            std::fprintf(stderr, "%s %s: %s\n", qPrintable(name), qPrintable(scene),
                         qPrintable(text));
            ++cut;
          }
        },
        &why, size);
    if (!walked)
      std::fprintf(stderr, "screenshots: the tour at %s stopped: %s\n", qPrintable(name),
                   qPrintable(why));
    whole = whole && walked;
  }
  std::printf("%d screenshots in %s\n", written, qPrintable(folder.path()));
  return whole && cut == 0 ? 0 : 1;
}
