/*
 * Reads icons from JSON into painter paths and draws them. Each shape is either an SVG-like path
 * string, split by TPathTokens and built by ParsePathData, or a circle, rect, line or arc given as
 * a list of numbers. All coordinates lie on a 24 by 24 grid that DrawIcon scales to the target
 * box. Shapes are drawn in list order in one colour, each filled or stroked with round caps and
 * joins.
 */
#include "skin/skin_icons.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>

#include "skin/skin_json.h"

namespace skin {

namespace {

// Splits path data into command letters and numbers.
class TPathTokens {
 public:
  // Holds references to both strings, so it lives only within the call that made it.
  TPathTokens(const QString& data, const QString& where) : data_(data), where_(where) {}

  void SkipSeparators() {
    while (pos_ < data_.size() && (data_[pos_].isSpace() || data_[pos_] == ',')) ++pos_;
  }
  bool AtEnd() {
    SkipSeparators();
    return pos_ >= data_.size();
  }
  bool AtCommand() {
    SkipSeparators();
    // e and E are kept out of the command letters, since they mark a number's exponent.
    return pos_ < data_.size() && data_[pos_].isLetter() && data_[pos_] != 'e' &&
           data_[pos_] != 'E';
  }
  QChar Command() { return data_[pos_++]; }
  qreal Number() {
    SkipSeparators();
    const int start = pos_;
    if (pos_ < data_.size() && (data_[pos_] == '-' || data_[pos_] == '+')) ++pos_;
    while (pos_ < data_.size() && (data_[pos_].isDigit() || data_[pos_] == '.')) ++pos_;
    if (pos_ < data_.size() && (data_[pos_] == 'e' || data_[pos_] == 'E')) {
      ++pos_;
      if (pos_ < data_.size() && (data_[pos_] == '-' || data_[pos_] == '+')) ++pos_;
      while (pos_ < data_.size() && data_[pos_].isDigit()) ++pos_;
    }
    bool ok = false;
    const qreal value = data_.mid(start, pos_ - start).toDouble(&ok);
    // The position is a character index counted from 0 in the path string.
    if (!ok) Fail(where_ + ": a number is expected at position " + QString::number(start));
    return value;
  }

 private:
  const QString& data_;
  const QString& where_;
  int pos_ = 0;
};

// n holds centre x, centre y and radius.
QPainterPath CircleShape(const std::vector<double>& n) {
  QPainterPath path;
  path.addEllipse(QPointF(n[0], n[1]), n[2], n[2]);
  return path;
}

QPainterPath RectShape(const std::vector<double>& n) {
  QPainterPath path;
  const QRectF rect(n[0], n[1], n[2], n[3]);
  // A fifth number is the corner radius used on both axes.
  if (n.size() == 5)
    path.addRoundedRect(rect, n[4], n[4]);
  else
    path.addRect(rect);
  return path;
}

// n holds the start point and then the end point.
QPainterPath LineShape(const std::vector<double>& n) {
  QPainterPath path(QPointF(n[0], n[1]));
  path.lineTo(n[2], n[3]);
  return path;
}

QPainterPath ArcShape(const std::vector<double>& n) {
  // n holds centre, radius, start angle and span. The angles are in degrees, as QPainterPath's arc
  // calls take them.
  const QRectF box(n[0] - n[2], n[1] - n[2], 2 * n[2], 2 * n[2]);
  QPainterPath path;
  path.arcMoveTo(box, n[3]);
  path.arcTo(box, n[3], n[4]);
  return path;
}

}  // namespace

QPainterPath ParsePathData(const QString& data, const QString& where) {
  TPathTokens tokens(data, where);
  QPainterPath path;
  QPointF current;
  QChar command;
  // Numbers with no letter before them repeat the last command.
  while (!tokens.AtEnd()) {
    if (tokens.AtCommand()) {
      command = tokens.Command();
    } else if (command.isNull()) {
      Fail(where + ": a path command letter is expected");
    } else if (command == 'M') {
      // After the first point of a move, further pairs become line points, as in SVG.
      command = 'L';  // numbers after a move draw lines
    } else if (command == 'm') {
      command = 'l';
    }
    const bool relative = command.isLower();
    // Relative commands measure from the current point, absolute ones from the origin.
    const QPointF origin = relative ? current : QPointF();
    auto point = [&] {
      const qreal x = tokens.Number();
      const qreal y = tokens.Number();
      return origin + QPointF(x, y);
    };
    switch (command.toUpper().unicode()) {
      case 'M':
        current = point();
        path.moveTo(current);
        break;
      case 'L':
        current = point();
        path.lineTo(current);
        break;
      case 'H':
        // H and V change one coordinate and keep the other from the current point.
        current.setX((relative ? current.x() : 0) + tokens.Number());
        path.lineTo(current);
        break;
      case 'V':
        current.setY((relative ? current.y() : 0) + tokens.Number());
        path.lineTo(current);
        break;
      case 'C': {
        const QPointF c1 = point();
        const QPointF c2 = point();
        current = point();
        path.cubicTo(c1, c2, current);
        break;
      }
      case 'Q': {
        const QPointF c = point();
        current = point();
        path.quadTo(c, current);
        break;
      }
      case 'Z':
        path.closeSubpath();
        // After closing, drawing continues from the point QPainterPath now reports.
        current = path.currentPosition();
        // Clearing the command makes bare numbers after Z fail instead of repeating it.
        command = QChar();  // a new command must follow
        break;
      default:
        Fail(where + ": unknown path command \"" + QString(command) + "\"");
    }
  }
  return path;
}

TIcon ParseIcon(const QJsonValue& value, const QString& where) {
  TIcon icon;
  const QJsonArray shapes = ReadArray(value, where);
  // An empty list fails, so every icon draws at least one shape.
  if (shapes.isEmpty()) Fail(where + ": an icon needs at least one shape");
  for (int i = 0; i < shapes.size(); ++i) {
    const QString at = where + " shape " + QString::number(i + 1);
    const QJsonObject json = ReadObject(shapes[i], at);
    CheckKeys(json, {"path", "circle", "rect", "line", "arc", "fill", "width"}, at);
    TIconShape shape;
    // The first key found in this order wins, so a shape with both "path" and "circle" is a path.
    if (json.contains("path"))
      shape.path = ParsePathData(ReadString(json["path"], at), at);
    else if (json.contains("circle"))
      shape.path = CircleShape(ReadNumbers(json["circle"], {3}, at));
    else if (json.contains("rect"))
      shape.path = RectShape(ReadNumbers(json["rect"], {4, 5}, at));
    else if (json.contains("line"))
      shape.path = LineShape(ReadNumbers(json["line"], {4}, at));
    else if (json.contains("arc"))
      shape.path = ArcShape(ReadNumbers(json["arc"], {5}, at));
    else
      Fail(at + ": a shape is a path, circle, rect, line or arc");
    if (json.contains("fill")) shape.fill = ReadBool(json["fill"], at);
    if (json.contains("width")) shape.width = ReadNumber(json["width"], at);
    icon.push_back(std::move(shape));
  }
  return icon;
}

void DrawIcon(QPainter& painter, const TIcon& icon, const QRectF& box, const QColor& color) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(box.topLeft());
  // The grid is mapped onto the box: a 48 by 48 box scales by 2, and a non-square box stretches
  // the icon.
  painter.scale(box.width() / 24.0, box.height() / 24.0);
  for (const TIconShape& shape : icon) {
    if (shape.fill) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(color);
    } else {
      // The stroke width is in grid units, so it scales with the box too.
      painter.setPen(QPen(color, shape.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      painter.setBrush(Qt::NoBrush);
    }
    painter.drawPath(shape.path);
  }
  // Restoring undoes the translate, scale, pen and brush, so the caller's painter is unchanged.
  painter.restore();
}

}  // namespace skin
