#include "ui/help_icon.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>

namespace fp {

QIcon HelpIcon(const QColor& colour) {
  QIcon icon;
  for (int size : {16, 32}) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal pen = size / 10.0;
    painter.setPen(QPen(colour, pen));
    painter.drawEllipse(QRectF(pen / 2, pen / 2, size - pen, size - pen));
    QFont font;
    font.setPixelSize(size * 11 / 16);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QStringLiteral("?"));
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

}  // namespace fp
