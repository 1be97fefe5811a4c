#include "tour/text_fit.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTreeView>

#include "skin/skin.h"
#include "skin/skin_object.h"
#include "skin/skin_paint.h"

namespace fp::tour {

namespace {

QString Where(const QWidget* widget) {
  QString name = widget->objectName();
  if (name.isEmpty()) name = QString::fromLatin1(widget->metaObject()->className());
  return widget->window()->windowTitle() + "/" + name;
}

QString Cut(const QWidget* widget, const QString& text, int needs, int has) {
  return QStringLiteral("%1 \"%2\": needs %3 px, has %4")
      .arg(Where(widget), text)
      .arg(needs)
      .arg(has);
}

QString Plain(QString text) {
  text.remove(QLatin1Char('&'));
  return text;
}

bool Told(const QString& tooltip, const QString& text) {
  return !text.isEmpty() && tooltip.contains(text);
}

void CheckLabel(const QLabel* label, QStringList& cuts) {
  if (label->text().isEmpty() || Told(label->toolTip(), label->text())) return;
  const QRect room = label->contentsRect();
  if (label->wordWrap()) {
    const int needs = label->heightForWidth(label->width());
    if (needs > label->height()) cuts << Cut(label, label->text(), needs, label->height());
    return;
  }
  const QSize needs = label->sizeHint();
  if (needs.width() > label->width())
    cuts << Cut(label, label->text(), needs.width(), label->width());
  else if (label->fontMetrics().height() > room.height())
    cuts << Cut(label, label->text(), label->fontMetrics().height(), room.height());
}

void CheckPushButton(const QPushButton* button, QStringList& cuts) {
  QStyleOptionButton option;
  option.initFrom(button);
  option.text = button->text();
  option.icon = button->icon();
  option.iconSize = button->iconSize();
  const QRect room =
      button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
  int needs = button->fontMetrics().horizontalAdvance(Plain(button->text()));
  if (!button->icon().isNull()) needs += button->iconSize().width() + 4;
  if (needs > room.width())
    cuts << Cut(button, button->text(), needs, room.width());
  else if (button->fontMetrics().height() > room.height())
    cuts << Cut(button, button->text(), button->fontMetrics().height(), room.height());
}

void CheckButton(const QAbstractButton* button, QStringList& cuts) {
  if (button->text().isEmpty() || Told(button->toolTip(), button->text())) return;
  if (auto* push = qobject_cast<const QPushButton*>(button)) return CheckPushButton(push, cuts);
  const QSize needs = button->sizeHint();
  if (needs.width() > button->width())
    cuts << Cut(button, button->text(), needs.width(), button->width());
}

void CheckGroupBox(const QGroupBox* box, QStringList& cuts) {
  if (box->title().isEmpty()) return;
  const int needs = box->fontMetrics().horizontalAdvance(Plain(box->title())) + 16;
  if (needs > box->width()) cuts << Cut(box, box->title(), needs, box->width());
}

void CheckLineEdit(const QLineEdit* edit, QStringList& cuts) {
  const QString text = edit->text().isEmpty() ? edit->placeholderText() : edit->text();
  if (text.isEmpty() || Told(edit->toolTip(), text)) return;
  const int needs = edit->fontMetrics().horizontalAdvance(text);
  const int has = edit->contentsRect().width() - 2 * 2 - edit->textMargins().left() -
                  edit->textMargins().right();
  if (needs > has) cuts << Cut(edit, text, needs, has);
}

// The closed box, then every entry of its open list.
void CheckComboBox(QComboBox* box, QStringList& cuts) {
  const QString text = box->currentText();
  if (!text.isEmpty() && !Told(box->toolTip(), text)) {
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.currentText = text;
    const QRect room = box->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                    QStyle::SC_ComboBoxEditField, box);
    const int needs = box->fontMetrics().horizontalAdvance(text);
    if (needs > room.width()) cuts << Cut(box, text, needs, room.width());
  }
  if (box->count() == 0 || !box->isEnabled()) return;
  box->showPopup();
  QAbstractItemView* view = box->view();
  const int has = view->viewport()->width();
  for (int row = 0; row < box->count(); ++row) {
    const QModelIndex index = box->model()->index(row, box->modelColumn());
    // The delegate's hint leaves out some styles' margins; the text itself is the least.
    const int needs = std::max(view->sizeHintForIndex(index).width(),
                               view->fontMetrics().horizontalAdvance(box->itemText(row)) + 8);
    if (needs > has) cuts << Cut(box, box->itemText(row) + " (open list)", needs, has);
  }
  box->hidePopup();
}

void CheckHeader(const QHeaderView* header, QStringList& cuts) {
  for (int i = 0; i < header->count(); ++i) {
    if (header->isSectionHidden(i)) continue;
    const QString text = header->model()->headerData(i, header->orientation()).toString();
    if (header->sectionSizeHint(i) > header->sectionSize(i))
      cuts << Cut(header, text + " (header)", header->sectionSizeHint(i), header->sectionSize(i));
  }
}

void CheckTreeRows(const QTreeView* tree, QStringList& cuts) {
  const QAbstractItemModel* model = tree->model();
  for (int row = 0; row < model->rowCount(); ++row) {
    for (int column = 0; column < model->columnCount(); ++column) {
      const QModelIndex index = model->index(row, column);
      const QString text = index.data().toString();
      if (tree->isColumnHidden(column) || Told(index.data(Qt::ToolTipRole).toString(), text))
        continue;
      const int needs = tree->sizeHintForIndex(index).width();
      if (needs > tree->columnWidth(column))
        cuts << Cut(tree, text, needs, tree->columnWidth(column));
    }
  }
}

void CheckMenu(const QMenu* menu, QStringList& cuts) {
  if (menu->sizeHint().width() > menu->width())
    cuts << Cut(menu, menu->title(), menu->sizeHint().width(), menu->width());
}

// Every state of every text object: the largest font that shows it whole
// must be a readable one.
void CheckSkin(skin::TSkin* skin, QStringList& cuts) {
  auto* root = dynamic_cast<skin::TSkinObject*>(skin->GetWindowObject(skin->window()));
  if (!root) return;
  for (const auto& object : root->Children()) {
    if (!object->Visible() || object->Text().isEmpty() || object->IsSlider()) continue;
    const skin::TLooks& looks = object->Def().looks;
    for (const skin::TLook* look : {&looks.normal, &looks.hover, &looks.pressed}) {
      const QRect box = skin::TextBox(*look, object->Rect());
      const skin::TFittedText fitted =
          skin::FitText(*look, object->Text(), box.width(), box.height());
      if (fitted.fits && fitted.font.pixelSize() >= kSmallestReadablePixels) continue;
      if (!fitted.fits && skin->ToolTipOf(object.get()) == object->Text()) continue;
      cuts << QStringLiteral("%1/skin %2 \"%3\": %4 at %5 px")
                  .arg(skin->window()->windowTitle(), object->GetName(), object->Text(),
                       fitted.fits ? QStringLiteral("too small") : QStringLiteral("cut"))
                  .arg(fitted.font.pixelSize());
      break;
    }
  }
}

bool Shows(const QWidget* widget, const QWidget* window) {
  return widget->isVisible() && widget->isVisibleTo(window) && widget->width() > 0;
}

}  // namespace

QStringList CutTexts(QWidget* window) {
  QStringList cuts;
  QList<QWidget*> widgets = window->findChildren<QWidget*>();
  widgets.prepend(window);
  for (QWidget* widget : widgets) {
    if (widget != window && widget->isWindow() && !qobject_cast<QMenu*>(widget)) continue;
    if (!Shows(widget, window)) continue;
    if (auto* label = qobject_cast<QLabel*>(widget))
      CheckLabel(label, cuts);
    else if (auto* button = qobject_cast<QAbstractButton*>(widget))
      CheckButton(button, cuts);
    else if (auto* group = qobject_cast<QGroupBox*>(widget))
      CheckGroupBox(group, cuts);
    else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
      if (!qobject_cast<QComboBox*>(edit->parentWidget())) CheckLineEdit(edit, cuts);
    } else if (auto* box = qobject_cast<QComboBox*>(widget))
      CheckComboBox(box, cuts);
    else if (auto* header = qobject_cast<QHeaderView*>(widget))
      CheckHeader(header, cuts);
    else if (auto* tree = qobject_cast<QTreeView*>(widget))
      CheckTreeRows(tree, cuts);
    else if (auto* menu = qobject_cast<QMenu*>(widget))
      CheckMenu(menu, cuts);
    else if (auto* skin = qobject_cast<skin::TSkin*>(widget))
      CheckSkin(skin, cuts);
  }
  return cuts;
}

}  // namespace fp::tour
