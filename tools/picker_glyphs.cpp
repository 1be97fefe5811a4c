#include "picker_glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <iterator>

namespace fp::art {

namespace {

constexpr qreal kStroke = 1.8;

void Rect(QPainter& p, qreal x, qreal y, qreal w, qreal h, qreal r) {
  p.drawRoundedRect(QRectF(x, y, w, h), r, r);
}

void Line(QPainter& p, qreal x1, qreal y1, qreal x2, qreal y2) {
  p.drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

void Dot(QPainter& p, qreal x, qreal y, qreal r) {
  const QPen pen = p.pen();
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(pen.color());
  p.drawEllipse(QPointF(x, y), r, r);
  p.restore();
}

void Circle(QPainter& p, qreal x, qreal y, qreal r) {
  p.drawEllipse(QPointF(x, y), r, r);
}

void Fill(QPainter& p, const QPainterPath& path) {
  p.save();
  p.setBrush(p.pen().color());
  p.drawPath(path);
  p.restore();
}

void Film(QPainter& p) {
  Rect(p, 3, 4, 18, 16, 2.5);
  Line(p, 7.5, 4, 7.5, 20);
  Line(p, 16.5, 4, 16.5, 20);
  for (qreal y : {9.5, 14.5}) {
    Line(p, 3, y, 7.5, y);
    Line(p, 16.5, y, 21, y);
  }
}

void Note(QPainter& p) {
  QPainterPath stem;
  stem.moveTo(9, 17.5);
  stem.lineTo(9, 5.5);
  stem.lineTo(19, 3.5);
  stem.lineTo(19, 15.5);
  p.drawPath(stem);
  Line(p, 9, 9.5, 19, 7.5);
  Dot(p, 6.8, 17.8, 2.6);
  Dot(p, 16.8, 15.8, 2.6);
}

void Player(QPainter& p) {
  Rect(p, 6, 2.5, 12, 19, 2.5);
  Rect(p, 8.5, 5, 7, 5.5, 1);
  Circle(p, 12, 15.8, 3.2);
  Dot(p, 12, 15.8, 1);
}

void Smartphone(QPainter& p) {
  Rect(p, 6.5, 2.5, 11, 19, 2.8);
  Line(p, 10.5, 5, 13.5, 5);
  Dot(p, 12, 18.6, 1.1);
}

void TrackballPhone(QPainter& p) {
  Rect(p, 6.5, 2.5, 11, 19, 2.2);
  Rect(p, 8.5, 4.8, 7, 9.5, 0.8);
  Circle(p, 12, 17.8, 1.6);
}

void Television(QPainter& p) {
  Rect(p, 3, 4, 18, 12.5, 2);
  Line(p, 12, 16.5, 12, 20);
  Line(p, 8, 20.5, 16, 20.5);
}

void Handheld(QPainter& p) {
  Rect(p, 1.8, 6.5, 20.4, 11, 5.5);
  Rect(p, 7.5, 8.8, 9, 6.4, 0.8);
  Dot(p, 4.6, 12, 1);
  Dot(p, 19.4, 12, 1);
}

void Gamepad(QPainter& p) {
  QPainterPath pad;
  pad.moveTo(7, 7.5);
  pad.lineTo(17, 7.5);
  pad.cubicTo(19.6, 7.5, 21, 9.6, 21.5, 12.5);
  pad.lineTo(22, 16.2);
  pad.cubicTo(22.3, 18.4, 20, 19.6, 18.5, 18);
  pad.lineTo(16.2, 15.5);
  pad.lineTo(7.8, 15.5);
  pad.lineTo(5.5, 18);
  pad.cubicTo(4, 19.6, 1.7, 18.4, 2, 16.2);
  pad.lineTo(2.5, 12.5);
  pad.cubicTo(3, 9.6, 4.4, 7.5, 7, 7.5);
  pad.closeSubpath();
  p.drawPath(pad);
  Line(p, 7.5, 9.9, 7.5, 13.1);
  Line(p, 5.9, 11.5, 9.1, 11.5);
  Dot(p, 16, 10.7, 1);
  Dot(p, 18, 12.5, 1);
}

void MobilePhone(QPainter& p) {
  Rect(p, 7, 5, 10, 16.5, 2);
  Line(p, 14.5, 5, 14.5, 2);
  Rect(p, 9, 7.2, 6, 5, 0.6);
  for (qreal y : {15.0, 18.0})
    for (qreal x : {10.0, 12.0, 14.0}) Dot(p, x, y, 0.75);
}

void PocketPc(QPainter& p) {
  Rect(p, 4.5, 2.5, 13, 19, 2);
  Rect(p, 6.8, 5, 8.4, 10, 0.8);
  Line(p, 9, 18, 13, 18);
  Line(p, 20.5, 5, 20.5, 19);
}

void MediaPlayer(QPainter& p) {
  Rect(p, 3, 5, 18, 14, 3);
  QPainterPath play;
  play.moveTo(10, 8.8);
  play.lineTo(15.5, 12);
  play.lineTo(10, 15.2);
  play.closeSubpath();
  Fill(p, play);
}

void HighDefinition(QPainter& p) {
  Rect(p, 2.5, 5.5, 19, 13, 2.5);
  Line(p, 6.8, 9, 6.8, 15);
  Line(p, 10.6, 9, 10.6, 15);
  Line(p, 6.8, 12, 10.6, 12);
  QPainterPath d;
  d.moveTo(13.6, 9);
  d.lineTo(13.6, 15);
  d.lineTo(15.2, 15);
  d.cubicTo(17.2, 15, 18, 13.8, 18, 12);
  d.cubicTo(18, 10.2, 17.2, 9, 15.2, 9);
  d.closeSubpath();
  p.drawPath(d);
}

void Lightning(QPainter& p) {
  QPainterPath bolt;
  bolt.moveTo(13.5, 2.5);
  bolt.lineTo(5.5, 13.5);
  bolt.lineTo(11.5, 13.5);
  bolt.lineTo(10.5, 21.5);
  bolt.lineTo(18.5, 10.5);
  bolt.lineTo(12.5, 10.5);
  bolt.closeSubpath();
  p.drawPath(bolt);
}

// A four-pointed spark.
void Spark(QPainter& p, qreal x, qreal y, qreal r) {
  QPainterPath star;
  star.moveTo(x, y - r);
  star.quadTo(x, y, x + r, y);
  star.quadTo(x, y, x, y + r);
  star.quadTo(x, y, x - r, y);
  star.quadTo(x, y, x, y - r);
  star.closeSubpath();
  Fill(p, star);
}

// Today's formats: a picture frame with a play mark, and sparks.
void NewFormats(QPainter& p) {
  Rect(p, 2.5, 7.5, 15, 12, 2.5);
  QPainterPath play;
  play.moveTo(8.2, 10.8);
  play.lineTo(12.8, 13.5);
  play.lineTo(8.2, 16.2);
  play.closeSubpath();
  Fill(p, play);
  Spark(p, 18.5, 5.5, 4);
  Spark(p, 21, 12.5, 2);
}

// Android phones: the little robot, head and body.
void Android(QPainter& p) {
  QPainterPath head;
  head.moveTo(5.5, 11);
  head.arcTo(QRectF(5.5, 4.5, 13, 13), 180, -180);
  head.closeSubpath();
  p.drawPath(head);
  Line(p, 8.2, 5.6, 6.8, 3.4);
  Line(p, 15.8, 5.6, 17.2, 3.4);
  Dot(p, 9.6, 8.6, 0.9);
  Dot(p, 14.4, 8.6, 0.9);
  Rect(p, 5.5, 13, 13, 8.5, 2);
}

// Uploads to the web: a cloud with an arrow going up.
void WebUpload(QPainter& p) {
  QPainterPath cloud;
  cloud.moveTo(7, 18.5);
  cloud.cubicTo(2.5, 18.5, 2.5, 12, 7, 12);
  cloud.cubicTo(7.5, 6, 16, 5.5, 17, 10.5);
  cloud.cubicTo(21.5, 10.5, 22, 18.5, 17, 18.5);
  p.drawPath(cloud);
  Line(p, 12, 21.5, 12, 12.5);
  Line(p, 9, 15.2, 12, 12.2);
  Line(p, 15, 15.2, 12, 12.2);
}

}  // namespace

void DrawGlyph(QPainter& painter, int k, const QRectF& box, const QColor& colour) {
  using TDraw = void (*)(QPainter&);
  static constexpr TDraw kGlyphs[] = {
      Film,    Note,        Player,   Smartphone,  TrackballPhone, Television, Handheld,
      Gamepad, MobilePhone, PocketPc, MediaPlayer, HighDefinition, Lightning,  NewFormats,
      Android, WebUpload};
  if (k < 1 || k > static_cast<int>(std::size(kGlyphs))) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(box.topLeft());
  painter.scale(box.width() / 24.0, box.height() / 24.0);
  QPen pen(colour, kStroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  kGlyphs[k - 1](painter);
  painter.restore();
}

}  // namespace fp::art
