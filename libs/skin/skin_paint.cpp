/*
 * Draws one look onto a painter. PaintShape draws the shadow, fill and border. PaintLook then
 * places an optional icon and the text as one group, using FitText to pick the largest font size,
 * from the look's size down to its min_size, at which the text fits, and eliding at the smallest
 * size when none fits. With wrap on, the text breaks only between word pieces. PaintSlider and
 * SliderPositionAt share ThumbSpan and a 0 to 10000 scale, so a drawn thumb and a pointer x map to
 * the same position. Each change to the painter is undone with save and restore.
 */
#include "skin/skin_paint.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <algorithm>
#include <cmath>
#include <vector>

namespace skin {

namespace {

struct TSpan {
  qreal left;
  qreal right;
};

// Where the thumb's centre runs: the thumb never leaves the slider's place.
TSpan ThumbSpan(const TLook& look, const QRect& rect) {
  // For a rect at left 10, width 100, with a thumb of 12, the centre runs from 16 to 104.
  const qreal half = look.thumb_size / 2.0;
  return {rect.left() + half, rect.left() + rect.width() - half};
}

void PaintShape(QPainter& painter, const TLook& look, const QRect& rect) {
  // The stroke is centred on the path, so the shape is inset by half the border width to keep the
  // stroke inside rect: a border of 2 insets by 1. The radius shrinks by the same amount, so the
  // outer curve keeps the look's radius.
  const bool border = look.border.isValid() && look.border_width > 0;
  if (!look.fill.isValid() && !border && !look.shadow.isValid()) return;
  const qreal inset = border ? look.border_width / 2 : 0;
  const QRectF shape = QRectF(rect).adjusted(inset, inset, -inset, -inset);
  const qreal radius = std::max<qreal>(0, look.radius - inset);

  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // Drawn first and one pixel lower, so the fill covers it everywhere except along the bottom
  // edge.
  if (look.shadow.isValid()) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(look.shadow);
    painter.drawRoundedRect(shape.translated(0, 1), radius, radius);
  }
  // A gradient needs both colours; fill_bottom without fill draws no fill at all.
  if (look.fill_bottom.isValid() && look.fill.isValid()) {
    QLinearGradient gradient(shape.topLeft(), shape.bottomLeft());
    gradient.setColorAt(0, look.fill);
    gradient.setColorAt(1, look.fill_bottom);
    painter.setBrush(gradient);
  } else if (look.fill.isValid()) {
    painter.setBrush(look.fill);
  } else {
    painter.setBrush(Qt::NoBrush);
  }
  QPen pen(Qt::NoPen);
  if (border) {
    pen = QPen(look.border, look.border_width);
    // Qt measures dashes in pen widths, so this draws 4 widths on and 3 off.
    if (look.dashed) pen.setDashPattern({4, 3});
  }
  painter.setPen(pen);
  // A single call draws fill and border together. With only a shadow valid, both pen and brush are
  // off here, and nothing more is drawn.
  painter.drawRoundedRect(shape, radius, radius);
  painter.restore();
}

QString Shown(const TLook& look, const QString& text) {
  return look.font.caps ? text.toUpper() : text;
}

struct TLineSpan {
  qsizetype start = 0;
  qsizetype length = 0;
};

// A text broken into lines only after a space, a hyphen or a slash, or
// before an opening bracket, so that a word (a name's "H.264", its
// "(*.mp4)") is never cut in two; each line
// takes as many pieces as width holds, and a piece wider than width makes a
// line of its own.
std::vector<TLineSpan> BetweenWords(const QFontMetricsF& metrics, const QString& text, int width) {
  // place() tries to add the piece ending at piece_end to the current line. If the line already
  // holds a piece and would grow too wide, the line is closed before this piece. Tracing "Open
  // file now" where "Open file" fits but the whole does not: place(5) and place(10) add pieces,
  // place(13) closes {0, 10}, and the rest gives {10, 3}. The first piece of a line is always
  // kept, so a piece too wide alone stays on its own line.
  std::vector<TLineSpan> lines;
  qsizetype line_start = 0, piece_start = 0;
  auto place = [&](qsizetype piece_end) {
    const QString with_piece = text.mid(line_start, piece_end - line_start).trimmed();
    if (piece_start > line_start && metrics.horizontalAdvance(with_piece) > width) {
      lines.push_back({line_start, piece_start - line_start});
      line_start = piece_start;
    }
    piece_start = piece_end;
  };
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    // Breaks before '(' only when text has gathered since the last break, so no empty piece is
    // made.
    if (c == QLatin1Char('(') && i > piece_start) place(i);
    if (c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QLatin1Char('/')) place(i + 1);
  }
  place(text.size());
  // A remainder of spaces alone, or an empty text, adds no line.
  if (!text.mid(line_start).trimmed().isEmpty())
    lines.push_back({line_start, text.size() - line_start});
  return lines;
}

// The lines of a wrapped text, broken between words; empty when a piece is
// wider than the box or the lines are more than its height holds.
QStringList WrappedLines(const QFont& font, const QString& text, int width, int height) {
  // Lines are trimmed, then each is measured again, so a single piece wider than the box makes the
  // result empty and FitText tries a smaller size.
  const QFontMetricsF metrics(font);
  QStringList lines;
  for (const TLineSpan& span : BetweenWords(metrics, text, width))
    lines << text.mid(span.start, span.length).trimmed();
  for (const QString& each : lines)
    if (metrics.horizontalAdvance(each) > width) return {};
  // The first line takes the font's height and each further line one line spacing: with height 14
  // and spacing 17, three lines need 14 + 2 * 17 = 48.
  if (metrics.height() + (lines.size() - 1) * metrics.lineSpacing() > height) return {};
  return lines;
}

// Whether the text's ink stays inside a box of width x height, placed as
// drawText places it: a capital-only caption may sit in a box lower than the
// font's line, as long as no letter leaves it.
bool Fits(const QFont& font, const TLook& look, const QString& text, int width, int height) {
  // The baseline is placed as drawText would place it for the vertical alignment.
  // tightBoundingRect is relative to the baseline, so moving it down by the baseline gives the ink
  // in the box. Tracing height 10, font height 14, ascent 11: the baseline is (10 - 14) / 2 + 11 =
  // 9, and capitals reaching 9 above it start at 0 and fit.
  const QFontMetricsF metrics(font);
  if (metrics.horizontalAdvance(text) > width) return false;
  qreal baseline = (height - metrics.height()) / 2 + metrics.ascent();
  if (look.align & Qt::AlignTop) baseline = metrics.ascent();
  if (look.align & Qt::AlignBottom) baseline = height - metrics.descent();
  const QRectF ink = metrics.tightBoundingRect(text).translated(0, baseline);
  return ink.top() >= 0 && ink.bottom() <= height;
}

// As many lines of a wrapped text as the height holds, broken between
// words as above; a line that goes on (the last shown, or a word wider than
// the box) ends with "…".
QString ElidedLines(const QFont& font, const QString& text, int width, int height) {
  const QFontMetricsF metrics(font);
  const QFontMetrics whole_pixels(font);
  // At least one line, even when the box is lower than a single line.
  const int max_lines = std::max(1, int(height / metrics.lineSpacing()));
  const std::vector<TLineSpan> spans = BetweenWords(metrics, text, width);
  QStringList lines;
  for (size_t i = 0; i < spans.size() && lines.size() < max_lines; ++i) {
    // The last allowed line takes the whole rest of the text, simplified onto one line, so eliding
    // marks that text is cut off.
    const bool rest = lines.size() + 1 == max_lines && i + 1 < spans.size();
    const QString line = rest ? text.mid(spans[i].start).simplified()
                              : text.mid(spans[i].start, spans[i].length).trimmed();
    // elidedText takes a whole-pixel width, hence the integer metrics.
    lines << whole_pixels.elidedText(line, Qt::ElideRight, width);
  }
  return lines.join(QLatin1Char('\n'));
}

}  // namespace

// Without families, QFont keeps its default family. Capitals are not set here: Shown changes the
// text instead.
QFont MakeFont(const TFontFace& face, int pixel_size) {
  QFont font;
  if (!face.families.isEmpty()) font.setFamilies(face.families);
  font.setPixelSize(pixel_size);
  font.setWeight(static_cast<QFont::Weight>(face.weight));
  if (face.spacing != 0) font.setLetterSpacing(QFont::AbsoluteSpacing, face.spacing);
  return font;
}

// A min_size of 0 means no shrinking, and a min_size above size is capped at size. For size 14 and
// min 10, it tries 14 down to 10; if none fits, the text is elided at 10. The third member is true
// only when the text fits without being cut.
TFittedText FitText(const TLook& look, const QString& text, int width, int height) {
  const QString shown = Shown(look, text);
  const int smallest =
      look.font.min_size > 0 ? std::min(look.font.min_size, look.font.size) : look.font.size;
  for (int size = look.font.size; size >= smallest; --size) {
    const QFont font = MakeFont(look.font, size);
    if (look.wrap) {
      const QStringList lines = WrappedLines(font, shown, width, height);
      if (!lines.isEmpty()) return {font, lines.join(QLatin1Char('\n')), true};
    } else if (Fits(font, look, shown, width, height)) {
      return {font, shown, true};
    }
  }
  const QFont font = MakeFont(look.font, smallest);
  if (look.wrap) return {font, ElidedLines(font, shown, width, height), false};
  return {font, QFontMetrics(font).elidedText(shown, Qt::ElideRight, width), false};
}

// For a rect 100 wide with padding 8 on each side, an icon of 16 and a gap of 6, the text gets 84
// - 22 = 62 pixels, taken from the icon's side.
QRect TextBox(const TLook& look, const QRect& rect) {
  QRect box = rect.marginsRemoved(look.padding);
  if (look.icon.isEmpty()) return box;
  const int taken = look.icon_size + look.icon_gap;
  return look.icon_right ? box.adjusted(0, 0, -taken, 0) : box.adjusted(taken, 0, 0, 0);
}

void PaintLook(QPainter& painter, const TSkinData& data, const TLook& look, const QRect& rect,
               const QString& text) {
  PaintShape(painter, look, rect);
  const QRect content = rect.marginsRemoved(look.padding);
  // When FindIcon gives null, the text is laid out over the whole content box, as if no icon were
  // set.
  const TIcon* icon = look.icon.isEmpty() ? nullptr : data.FindIcon(look.icon);
  const QColor icon_color = look.icon_color.isValid() ? look.icon_color : look.color;
  const int icon_size = look.icon_size;

  // The icon is centred vertically in the content, and its top is rounded to a whole pixel.
  auto icon_box = [&](qreal left) {
    const qreal top = content.top() + (content.height() - icon_size) / 2.0;
    return QRectF(left, std::round(top), icon_size, icon_size);
  };

  // Without text, the icon alone is placed by the horizontal alignment.
  if (text.isEmpty()) {
    if (!icon) return;
    qreal left = content.left() + (content.width() - icon_size) / 2.0;
    if (look.align & Qt::AlignLeft) left = content.left();
    if (look.align & Qt::AlignRight) left = content.right() + 1 - icon_size;
    DrawIcon(painter, *icon, icon_box(std::round(left)), icon_color);
    return;
  }

  const QRect box = icon ? TextBox(look, rect) : content;
  const TFittedText fitted = FitText(look, text, box.width(), box.height());
  const QFontMetrics metrics(fitted.font);
  // Wrapped text is measured by its widest laid-out line. Single-line text is capped at the box
  // width, since it was elided to fit.
  const int text_width = look.wrap
                             ? metrics
                                   .boundingRect(QRect(0, 0, box.width(), 100000),
                                                 int(look.align) | Qt::TextWordWrap, fitted.text)
                                   .width()
                             : std::min(metrics.horizontalAdvance(fitted.text), box.width());
  const int group = text_width + (icon ? icon_size + look.icon_gap : 0);

  // The icon and the text travel together as one group, placed by the alignment.
  int left = content.left() + (content.width() - group) / 2;
  if (look.align & Qt::AlignLeft) left = content.left();
  if (look.align & Qt::AlignRight) left = content.right() + 1 - group;
  int text_left = left;
  if (icon) {
    // An icon on the right follows the text and the gap; an icon on the left pushes the text past
    // itself and the gap.
    if (look.icon_right) {
      DrawIcon(painter, *icon, icon_box(left + text_width + look.icon_gap), icon_color);
    } else {
      DrawIcon(painter, *icon, icon_box(left), icon_color);
      text_left = left + icon_size + look.icon_gap;
    }
  }

  painter.save();
  painter.setFont(fitted.font);
  painter.setPen(look.color);
  const Qt::Alignment vertical = look.align & Qt::AlignVertical_Mask;
  // Single-line text is drawn left-aligned, because the group's left edge already carries the
  // alignment. Wrapped lines keep their own alignment within the text's width.
  const Qt::Alignment horizontal =
      look.wrap ? (look.align & Qt::AlignHorizontal_Mask) : Qt::Alignment(Qt::AlignLeft);
  const QRect text_rect(text_left, box.top(), text_width + 1, box.height());
  painter.drawText(text_rect, int(horizontal | vertical) | (look.wrap ? Qt::TextWordWrap : 0),
                   fitted.text);
  painter.restore();
}

void PaintSlider(QPainter& painter, const TLook& look, const QRect& rect, int position) {
  // The layers are drawn in order: background, the full track, the bar up to the thumb, then the
  // thumb above both.
  PaintShape(painter, look, rect);
  const TSpan span = ThumbSpan(look, rect);
  const qreal y = rect.top() + rect.height() / 2.0;
  const qreal x = span.left + (span.right - span.left) * position / 10000.0;
  const qreal half_track = look.track_height / 2.0;

  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  if (look.track.isValid()) {
    painter.setBrush(look.track);
    // The track runs past each end of the span by half its height, so its rounded ends lie under
    // the thumb centre's two extremes.
    painter.drawRoundedRect(QRectF(span.left - half_track, y - half_track,
                                   span.right - span.left + look.track_height, look.track_height),
                            half_track, half_track);
  }
  // Drawn only at positions above 0; at 5000, x lies midway along the span.
  if (look.bar.isValid() && x > span.left) {
    painter.setBrush(look.bar);
    painter.drawRoundedRect(QRectF(span.left - half_track, y - half_track,
                                   x - span.left + half_track * 2, look.track_height),
                            half_track, half_track);
  }
  if (look.thumb.isValid()) {
    const qreal radius = look.thumb_size / 2.0 - 0.5;
    painter.setBrush(look.thumb);
    painter.setPen(look.thumb_border.isValid() ? QPen(look.thumb_border, 1.5) : QPen(Qt::NoPen));
    painter.drawEllipse(QPointF(x, y), radius, radius);
  }
  painter.restore();
}

// The inverse of PaintSlider's mapping: x at the span's left gives 0 and at its right gives 10000,
// and x beyond either end is clamped. With a span from 16 to 104, x = 60 gives 44 * 10000 / 88 =
// 5000. A rect no wider than the thumb gives 0.
int SliderPositionAt(const TLook& look, const QRect& rect, int x) {
  const TSpan span = ThumbSpan(look, rect);
  if (span.right <= span.left) return 0;
  const double position = std::round((x - span.left) * 10000.0 / (span.right - span.left));
  return static_cast<int>(std::clamp(position, 0.0, 10000.0));
}

}  // namespace skin
