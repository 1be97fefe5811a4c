#include "ui/fm_about.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "platform/program_info.h"
#include "ui/built_on.h"
#include "ui/main_layout.h"
#include "ui/web_pages.h"

namespace fp {

TWebLabel::TWebLabel(const QString& text, QWidget* parent)
    : QWidget(parent), text_(text), colour_(Qt::blue) {
  setCursor(Qt::PointingHandCursor);
  QFont underlined = font();
  underlined.setUnderline(true);
  setFont(underlined);
  resize(sizeHint());
}

QSize TWebLabel::sizeHint() const {
  return {fontMetrics().horizontalAdvance(text_) + 4, fontMetrics().height() + 2};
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

TFmAbout::TFmAbout(IShell& shell, IDialogs& dialogs, QWidget* parent)
    : QDialog(parent), shell_(shell), dialogs_(dialogs) {
  setWindowTitle(QStringLiteral("About"));

  auto* icon = new QLabel(this);
  icon->setFixedSize(36, 36);
  const QIcon program_icon = QApplication::windowIcon().isNull()
                                 ? style()->standardIcon(QStyle::SP_MediaPlay)
                                 : QApplication::windowIcon();
  icon->setPixmap(program_icon.pixmap(36, 36));

  Label1 = new QLabel(this);
  QFont bold = Label1->font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() * 1.3);
  Label1->setFont(bold);
  lbl_version = new QLabel(QStringLiteral("Version ") + ProgramVersion(), this);
  auto* what = new QLabel(QStringLiteral("Converts video files and DVD titles into other video "
                                         "and audio formats."),
                          this);

  // What the program runs on, one library a line.
  auto* built_on = new QGridLayout;
  built_on->setHorizontalSpacing(12);
  built_on->setVerticalSpacing(2);
  built_on->addWidget(new QLabel(QStringLiteral("Built on:"), this), 0, 0, 1, 2);
  int row = 1;
  for (const auto& [name, version] : BuiltOn()) {
    built_on->addWidget(new QLabel(name, this), row, 0);
    built_on->addWidget(new QLabel(version, this), row++, 1);
  }
  built_on->setColumnStretch(1, 1);
  auto* licence = new QLabel(QString::fromLatin1(kLicence), this);

  lbl_web = new TWebLabel(QStringLiteral("Visit our web"), this);
  connect(lbl_web, &TWebLabel::clicked, this, [this] { OpenPage(kHomePage); });

  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Raised);

  btn_contact = new QPushButton(QStringLiteral("Contact us "), this);
  connect(btn_contact, &QPushButton::clicked, this, [this] { OpenPage(kContactPage); });
  btn_close = new QPushButton(QStringLiteral("Close"), this);
  btn_close->setDefault(true);
  connect(btn_close, &QPushButton::clicked, this, &QDialog::accept);

  auto* names = new QVBoxLayout;
  names->setSpacing(2);
  names->addWidget(Label1);
  names->addWidget(lbl_version);
  auto* head = new QHBoxLayout;
  head->setSpacing(14);
  head->addWidget(icon, 0, Qt::AlignTop);
  head->addLayout(names, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btn_contact);
  buttons->addStretch();
  buttons->addWidget(btn_close);
  // As large as the texts need: names and versions differ from one build to the next.
  auto* column = new QVBoxLayout(this);
  column->setSizeConstraint(QLayout::SetFixedSize);
  column->setContentsMargins(20, 18, 20, 14);
  column->setSpacing(10);
  column->addLayout(head);
  column->addWidget(what);
  column->addLayout(built_on);
  column->addWidget(licence);
  column->addWidget(lbl_web, 0, Qt::AlignLeft);
  column->addWidget(line);
  column->addLayout(buttons);
}

void TFmAbout::Prepare(const std::string& exe_name) {
  Label1->setText(QString::fromStdString(DropExeSuffix(exe_name)));
  if (!parentWidget()) return;
  // Where it lies over the window at the window's least size, and as much
  // further as keeps it centred over a larger window.
  const QSize added = (parentWidget()->size() - QSize(layout::kClientWidth, layout::kClientHeight))
                          .expandedTo(QSize(0, 0));
  move(parentWidget()->geometry().topLeft() +
       QPoint(160 + added.width() / 2, 100 + added.height() / 2));
}

void TFmAbout::Execute(const std::string& exe_name) {
  Prepare(exe_name);
  exec();
}

void TFmAbout::OpenPage(const std::string& url) {
  if (!shell_.OpenPage(url)) dialogs_.Warning(this, "", NoBrowserText(url));
}

}  // namespace fp
