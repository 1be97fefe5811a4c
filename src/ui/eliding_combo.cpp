#include "ui/eliding_combo.h"

#include <QAbstractItemView>
#include <QSignalBlocker>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace fp {

TElidingCombo::TElidingCombo(QWidget* parent) : QComboBox(parent) {
  connect(this, &QComboBox::currentTextChanged, this,
          [this](const QString& text) { setToolTip(text); });
}

void TElidingCombo::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionComboBox option;
  initStyleOption(&option);
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  const QRect text =
      style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
  option.currentText = fontMetrics().elidedText(option.currentText, Qt::ElideRight, text.width());
  painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

void TElidingCombo::showPopup() {
  // The widest entry, its margins and a scroll bar's room.
  int widest = width();
  for (int i = 0; i < count(); ++i)
    widest = std::max(widest, fontMetrics().horizontalAdvance(itemText(i)) + 48);
  view()->setMinimumWidth(widest);
  QComboBox::showPopup();
}

void RefillSilently(QComboBox* box, const std::vector<std::string>& entries, int selected) {
  const QSignalBlocker blocker(box);
  box->clear();
  for (const std::string& entry : entries) box->addItem(QString::fromStdString(entry));
  box->setCurrentIndex(selected);
  // The change signal that keeps it in step is blocked here.
  box->setToolTip(box->currentText());
}

}  // namespace fp
