#include "platform/countdown_box.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace fp {

TCountdownBox::TCountdownBox(QWidget* parent, const QString& title,
                             std::function<QString(int)> text_of, int seconds, int second_ms)
    : QDialog(parent),
      text_of_(std::move(text_of)),
      seconds_(seconds),
      second_ms_(std::max(1, second_ms)),
      seconds_left_(seconds) {
  setWindowTitle(title);
  auto* icon = new QLabel(this);
  const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
  icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(size, size));
  text_ = new QLabel(text_of_(seconds_), this);
  text_->setObjectName("countdown_text");
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
  cancel_ = buttons->button(QDialogButtonBox::Cancel);
  // Enter as much as Escape keeps the machine on.
  cancel_->setDefault(true);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* row = new QHBoxLayout;
  row->addWidget(icon, 0, Qt::AlignTop);
  row->addSpacing(12);
  row->addWidget(text_, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addWidget(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  timer_ = new QTimer(this);
  // Read against a deadline, so that a busy machine shows the true time.
  timer_->setInterval(std::max(1, second_ms_ / 10));
  connect(timer_, &QTimer::timeout, this, &TCountdownBox::Tick);
}

void TCountdownBox::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (timer_->isActive()) return;
  deadline_ = QDeadlineTimer(static_cast<qint64>(seconds_) * second_ms_);
  cancel_->setFocus();
  timer_->start();
}

void TCountdownBox::Tick() {
  const qint64 left_ms = deadline_.remainingTime();
  const int left = left_ms <= 0 ? 0 : static_cast<int>((left_ms + second_ms_ - 1) / second_ms_);
  if (left != seconds_left_) {
    seconds_left_ = left;
    text_->setText(text_of_(left));
  }
  if (left_ms <= 0) {
    timer_->stop();
    accept();
  }
}

}  // namespace fp
