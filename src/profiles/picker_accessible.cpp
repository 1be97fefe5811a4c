/*
 * Gives picker widgets an accessible role by storing it in a widget property, which a factory
 * installed on first use turns into an accessible interface. Widgets without that property get
 * nothing from this factory. List items report focusable and selectable, and their focused and
 * selected flags follow a second property that MoveAccessibleFocus sets. The item losing the keys
 * is told first; only the item gaining them also raises Selection and Focus events.
 */
#include "profiles/picker_accessible.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace fp::picker {

namespace {

constexpr char kRole[] = "fpAccessibleRole";
constexpr char kCurrent[] = "fpAccessibleCurrent";

class TPickerAccessible : public QAccessibleWidget {
 public:
  TPickerAccessible(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    if (role() == QAccessible::ListItem) {
      // The panel holds the keyboard; its items take turns as the focus.
      const bool current = widget()->property(kCurrent).toBool();
      s.focusable = true;
      s.selectable = true;
      s.focused = current;
      s.selected = current;
    }
    return s;
  }
};

// Returning null leaves objects without a role to other factories or to Qt's default interface.
QAccessibleInterface* PickerFactory(const QString&, QObject* object) {
  if (!object || !object->isWidgetType()) return nullptr;
  const QVariant role = object->property(kRole);
  if (!role.isValid()) return nullptr;
  return new TPickerAccessible(static_cast<QWidget*>(object),
                               static_cast<QAccessible::Role>(role.toInt()));
}

void Tell(QWidget* widget, bool current) {
  widget->setProperty(kCurrent, current);
  // The change event names only the two flags that may have changed, so a reader asks state()
  // again for just those.
  QAccessible::State changed;
  changed.focused = true;
  changed.selected = true;
  QAccessibleStateChangeEvent state(widget, changed);
  QAccessible::updateAccessibility(&state);
  if (!current) return;
  QAccessibleEvent selection(widget, QAccessible::Selection);
  QAccessible::updateAccessibility(&selection);
  QAccessibleEvent focus(widget, QAccessible::Focus);
  QAccessible::updateAccessibility(&focus);
}

}  // namespace

void SetAccessibleRole(QWidget* widget, QAccessible::Role role, const QString& name) {
  // The static initialiser runs once per process, so later calls never install the factory a
  // second time.
  static const bool installed = [] {
    QAccessible::installFactory(PickerFactory);
    return true;
  }();
  (void)installed;
  widget->setProperty(kRole, static_cast<int>(role));
  widget->setAccessibleName(name);
}

void MoveAccessibleFocus(QWidget* before, QWidget* now) {
  if (before == now) return;
  if (before) Tell(before, false);
  if (now) Tell(now, true);
}

}  // namespace fp::picker
