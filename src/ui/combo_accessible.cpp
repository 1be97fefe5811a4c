#include "ui/combo_accessible.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>

namespace fp {

namespace {

// The shown entry is also the list's text, read-only, for readers that take
// a value from the text interface.
class TComboAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit TComboAccessible(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QString text(int start, int end) const override {
    return Box()->currentText().mid(start, end - start);
  }
  int characterCount() const override { return static_cast<int>(Box()->currentText().size()); }
  void selection(int, int* start, int* end) const override { *start = *end = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  QRect characterRect(int) const override { return {}; }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int, int* start, int* end) const override {
    *start = 0;
    *end = characterCount();
    return {};
  }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return Box()->currentText();
    // Unnamed, a list is known by its value, with its label as a relation.
    if (t == QAccessible::Name)
      return Box()->accessibleName().isEmpty() ? Box()->currentText() : Box()->accessibleName();
    return QAccessibleWidget::text(t);
  }

  // The open list is the one child, as with Qt's own interface, so that a
  // reader finds the entries and the selected one.
  int childCount() const override { return Box()->view() ? 1 : 0; }
  QAccessibleInterface* child(int index) const override {
    return index == 0 && Box()->view() ? QAccessible::queryAccessibleInterface(Box()->view())
                                       : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return child && Box()->view() && child->object() == Box()->view() ? 0 : -1;
  }

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.expandable = true;
    s.expanded = Box()->view() && Box()->view()->isVisible();
    return s;
  }

  QStringList actionNames() const override {
    return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
  }
  void doAction(const QString& action) override {
    if (action != showMenuAction() && action != pressAction())
      return QAccessibleWidget::doAction(action);
    if (Box()->view() && Box()->view()->isVisible())
      Box()->hidePopup();
    else
      Box()->showPopup();
  }

 private:
  QComboBox* Box() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* ComboFactory(const QString& class_name, QObject* object) {
  if (class_name != QLatin1String("QComboBox") || !object || !object->isWidgetType())
    return nullptr;
  // An editable list keeps Qt's interface, whose text field is a child.
  auto* box = static_cast<QComboBox*>(object);
  return box->isEditable() ? nullptr : new TComboAccessible(box);
}

}  // namespace

void InstallComboAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(ComboFactory);
    return true;
  }();
  (void)installed;
}

}  // namespace fp
