// Draws looks: the shape with its fill, border and shadow, the icon and the
// text fitted into their place, and a slider's track and thumb.
#pragma once

#include <QFont>
#include <QRect>
#include <QString>

#include "skin/skin_file.h"

class QPainter;

namespace skin {

QFont MakeFont(const TFontFace& face, int pixel_size);

struct TFittedText {
  QFont font;
  QString text;      // elided when even the smallest font does not fit
  bool fits = true;  // shown whole
};

// The largest font, from the look's size down to its smallest, that shows the
// text whole in a box of `width` x `height` pixels.
TFittedText FitText(const TLook& look, const QString& text, int width, int height);

// The box left for text once the padding and the icon are taken off.
QRect TextBox(const TLook& look, const QRect& rect);

void PaintLook(QPainter& painter, const TSkinData& data, const TLook& look, const QRect& rect,
               const QString& text);
void PaintSlider(QPainter& painter, const TLook& look, const QRect& rect, int position);

// A slider's position (0..10000) for a pointer at x; the thumb's centre runs
// between the ends of the track.
int SliderPositionAt(const TLook& look, const QRect& rect, int x);

}  // namespace skin
