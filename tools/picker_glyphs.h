// Line drawings of the picker's categories, on a 24-unit grid like the
// skin's own icons.
#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace fp::art {

// Draws category k's glyph (1..14) into box.
void DrawGlyph(QPainter& painter, int k, const QRectF& box, const QColor& colour);

}  // namespace fp::art
