#include "ui/fm_about.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>

#include "platform/program_info.h"
#include "ui/web_pages.h"

namespace fp {

TWebLabel::TWebLabel(const QString& text, QWidget* parent)
    : QWidget(parent), text_(text), colour_(Qt::blue) {
  setCursor(Qt::PointingHandCursor);
  QFont underlined = font();
  underlined.setUnderline(true);
  setFont(underlined);
  resize(fontMetrics().horizontalAdvance(text_) + 4, fontMetrics().height() + 2);
}

void TWebLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(colour_);
  painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, text_);
}

void TWebLabel::enterEvent(QEnterEvent*) {
  colour_ = Qt::red;
  update();
}

void TWebLabel::leaveEvent(QEvent*) {
  colour_ = Qt::blue;
  update();
}

void TWebLabel::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
    emit clicked();
}

TFmAbout::TFmAbout(IShell& shell, QWidget* parent) : QDialog(parent), shell_(shell) {
  setWindowTitle(QStringLiteral("About"));
  setFixedSize(293, 208);

  auto* icon = new QLabel(this);
  icon->setGeometry(26, 20, 36, 36);
  const QIcon program_icon = QApplication::windowIcon().isNull()
                                 ? style()->standardIcon(QStyle::SP_MediaPlay)
                                 : QApplication::windowIcon();
  icon->setPixmap(program_icon.pixmap(36, 36));

  Label1 = new QLabel(this);
  Label1->move(84, 29);
  QFont bold = Label1->font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() * 1.3);
  Label1->setFont(bold);

  lbl_web = new TWebLabel(QStringLiteral("Visit our web"), this);
  lbl_web->move(187, 125);
  connect(lbl_web, &TWebLabel::clicked, this, [this] { shell_.OpenPage(kHomePage); });

  auto* line = new QFrame(this);
  line->setGeometry(14, 150, 270, 2);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Raised);

  btn_contact = new QPushButton(QStringLiteral("Contact us "), this);
  btn_contact->setGeometry(41, 165, 75, 25);
  connect(btn_contact, &QPushButton::clicked, this, [this] { shell_.OpenPage(kContactPage); });
  btn_close = new QPushButton(QStringLiteral("Close"), this);
  btn_close->setGeometry(180, 165, 75, 25);
  connect(btn_close, &QPushButton::clicked, this, &QDialog::accept);
}

void TFmAbout::Prepare(const std::string& exe_name) {
  Label1->setText(QString::fromStdString(DropExeSuffix(exe_name)));
  Label1->adjustSize();
  if (parentWidget()) move(parentWidget()->geometry().topLeft() + QPoint(160, 100));
}

void TFmAbout::Execute(const std::string& exe_name) {
  Prepare(exe_name);
  exec();
}

}  // namespace fp
