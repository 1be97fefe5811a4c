// The help menu's "Help" icon: a question mark in a ring, drawn rather than
// taken from the style, whose own help glyph reads as a broken image.
#pragma once

#include <QColor>
#include <QIcon>

namespace fp {

QIcon HelpIcon(const QColor& colour);

}  // namespace fp
