// Finds the texts of a window that a person cannot read whole: a label,
// button, header, list cell, drop-down entry, edit field or skin text whose
// width in its font exceeds the room it has, unless a tooltip tells it.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace fp::tour {

// Skin texts smaller than this many pixels count as unreadable too.
inline constexpr int kSmallestReadablePixels = 10;

// One line per cut text: where it is, the text, the room it needs and has.
// Drop-down lists are opened for a moment to measure their entries.
QStringList CutTexts(QWidget* window);

}  // namespace fp::tour
