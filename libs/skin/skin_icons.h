// Icons of the skin file: small vector drawings on a 24 x 24 grid, made of
// paths, lines, rectangles, circles and arcs, stroked or filled in the colour
// of the look that shows them. Drawn at any size, crisp on any screen.
#pragma once

#include <QColor>
#include <QJsonValue>
#include <QPainterPath>
#include <QRectF>
#include <vector>

class QPainter;

namespace skin {

struct TIconShape {
  QPainterPath path;  // in grid units
  bool fill = false;
  qreal width = 2;  // stroke width in grid units
};

using TIcon = std::vector<TIconShape>;

// One icon: a list of shapes such as {"path": "M4 12 L20 12"},
// {"circle": [12, 12, 9], "fill": true}, {"rect": [x, y, w, h, radius]},
// {"line": [x1, y1, x2, y2]} or {"arc": [cx, cy, r, start, span]} (degrees,
// counter-clockwise from three o'clock). Raises TSkinError on a bad shape.
TIcon ParseIcon(const QJsonValue& value, const QString& where);

// Paths take M, L, H, V, C, Q and Z, absolute (upper case) or relative.
QPainterPath ParsePathData(const QString& data, const QString& where);

void DrawIcon(QPainter& painter, const TIcon& icon, const QRectF& box, const QColor& color);

}  // namespace skin
