// What assistive technology hears of the picker: its images are drawn
// names, so each is given a role and the name it shows. The column and each
// panel are lists; categories and profiles are their items, and the one the
// arrow keys point at is told as focused and selected.
#pragma once

#include <QAccessible>
#include <QString>

class QWidget;

namespace fp::picker {

// Gives widget a role and a name (and installs, once, the interface that
// tells them).
void SetAccessibleRole(QWidget* widget, QAccessible::Role role, const QString& name);

// Moves the keyboard's item from before to now (either may be null) and
// tells a reader: the item that gains it is focused and selected.
void MoveAccessibleFocus(QWidget* before, QWidget* now);

}  // namespace fp::picker
