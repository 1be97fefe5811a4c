// Renders the application's icon from its SVG into the PNG sizes of the
// hicolor theme, for desktops that draw no SVG icons:
//
//   app_icon SVG_FILE ICONS_FOLDER NAME SIZE...
//
// writes ICONS_FOLDER/hicolor/SIZExSIZE/apps/NAME.png for each size.
// Runs at build time on Qt's offscreen platform; no display is needed.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc < 5) {
    std::fprintf(stderr, "usage: app_icon SVG_FILE ICONS_FOLDER NAME SIZE...\n");
    return 2;
  }
  QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
  if (!svg.isValid()) {
    std::fprintf(stderr, "app_icon: cannot read %s\n", argv[1]);
    return 1;
  }
  const QString folder = QString::fromLocal8Bit(argv[2]);
  const QString name = QString::fromLocal8Bit(argv[3]);
  for (int i = 4; i < argc; ++i) {
    const int size = QByteArray(argv[i]).toInt();
    if (size <= 0) {
      std::fprintf(stderr, "app_icon: not a size: %s\n", argv[i]);
      return 2;
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    svg.render(&painter);
    painter.end();
    const QString apps = QStringLiteral("%1/hicolor/%2x%2/apps").arg(folder).arg(size);
    const QString path = apps + "/" + name + ".png";
    if (!QDir().mkpath(apps) || !image.save(path, "PNG")) {
      std::fprintf(stderr, "app_icon: cannot write %s\n", qPrintable(path));
      return 1;
    }
  }
  return 0;
}
