#include "picker_art.h"

#include <QFile>
#include <QFont>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <stdexcept>

#include "picker_glyphs.h"
#include "profiles/picker_shape.h"
#include "profiles/profile_table.h"

namespace fp::art {

namespace {

constexpr int kWidth = picker::kPanelWidth;
constexpr int kColumn = picker::kColumnWidth;
constexpr int kInset = 14;        // rows' text and hairlines keep off the edges
constexpr int kTextLeft = 66;     // after the badge
constexpr int kGroupRight = 188;  // a sub-panel covers a group entry from 220 on
constexpr int kRowHeight = picker::kEntryHeight;
constexpr int kSmallestReadable = 10;  // pixels

QColor ParseColour(const QString& text) {
  // "#rrggbb" or "#rrggbbaa"
  QColor colour(text.left(7));
  if (text.size() == 9) colour.setAlpha(text.mid(7, 2).toInt(nullptr, 16));
  return colour;
}

QFont Font(const TPalette& palette, int pixels, QFont::Weight weight) {
  QFont font;
  font.setFamilies(palette.families);
  font.setPixelSize(pixels);
  font.setWeight(weight);
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}

QImage Blank(int width, int height, const QColor& colour) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

void Smooth(QPainter& painter) {
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
}

// The outer edges of a panel image, and the right one that every image has.
void DrawEdges(QPainter& painter, const QSize& size, const TEdges& edges, const QColor& colour,
               bool right = true) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  const int w = size.width(), h = size.height();
  if (right) painter.fillRect(w - 1, 0, 1, h, colour);
  if (edges.left) painter.fillRect(0, 0, 1, h, colour);
  if (edges.top) painter.fillRect(0, 0, w, 1, colour);
  if (edges.bottom) painter.fillRect(0, h - 1, w, 1, colour);
  painter.restore();
}

// The highlighted look of a row: a soft fill and a short accent bar.
void DrawHighlight(QPainter& painter, const QRect& row, const TPalette& palette) {
  painter.fillRect(row, palette.hover);
  painter.save();
  painter.setPen(Qt::NoPen);
  painter.setBrush(palette.accent);
  const qreal bar = std::min(22, row.height() - 10);
  painter.drawRoundedRect(QRectF(row.left() + 3, row.center().y() + 0.5 - bar / 2, 3, bar), 1.5,
                          1.5);
  painter.restore();
}

void DrawChevron(QPainter& painter, const QPointF& centre, const QColor& colour, qreal size) {
  painter.save();
  painter.setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  QPainterPath chevron;
  chevron.moveTo(centre.x() - size / 4, centre.y() - size / 2);
  chevron.lineTo(centre.x() + size / 4, centre.y());
  chevron.lineTo(centre.x() - size / 4, centre.y() + size / 2);
  painter.drawPath(chevron);
  painter.restore();
}

void DrawBadge(QPainter& painter, const TPalette& palette, const QString& text, qreal centre_y,
               bool highlighted) {
  const QRectF box(kInset, centre_y - 9, 42, 18);
  painter.save();
  painter.setPen(Qt::NoPen);
  painter.setBrush(highlighted ? palette.accent : palette.chip);
  painter.drawRoundedRect(box, 4, 4);
  QFont font = Font(palette, text.size() > 3 ? 9 : 10, QFont::Bold);
  font.setLetterSpacing(QFont::AbsoluteSpacing, 0.3);
  painter.setFont(font);
  painter.setPen(highlighted ? palette.white : palette.muted);
  painter.drawText(box, Qt::AlignCenter, text);
  painter.restore();
}

// Rich text laid out into a width; the shrink steps make long names fit.
struct TText {
  QString title;
  QString detail;  // smaller and quieter, after the title or on the next line
  bool detail_below = false;
};

// The widest line as laid out, a word wider than the box included.
qreal WidestLine(const QTextDocument& document) {
  qreal widest = 0;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
    if (const QTextLayout* layout = block.layout())
      for (int i = 0; i < layout->lineCount(); ++i)
        widest = std::max(widest, layout->lineAt(i).naturalTextWidth());
  return widest;
}

std::unique_ptr<QTextDocument> LayOut(const TPalette& palette, const TText& text, int width,
                                      int height, const QColor& title_colour,
                                      const QColor& detail_colour) {
  for (int size = palette.font_size;; --size) {
    auto document = std::make_unique<QTextDocument>();
    document->setDocumentMargin(0);
    document->setDefaultFont(Font(palette, size, QFont::DemiBold));
    // Names break between words: a word that does not fit shrinks the
    // text rather than being cut in two.
    QTextOption option = document->defaultTextOption();
    option.setWrapMode(QTextOption::WordWrap);
    document->setDefaultTextOption(option);
    document->setTextWidth(width);
    QString html =
        QStringLiteral("<div style=\"line-height:110%\"><span style=\"color:%1\">%2</span>")
            .arg(title_colour.name(), text.title.toHtmlEscaped());
    if (!text.detail.isEmpty())
      html += QString(text.detail_below ? "<br>" : " ") +
              QStringLiteral("<span style=\"color:%1; font-weight:400; font-size:%2px\">%3</span>")
                  .arg(detail_colour.name())
                  .arg(size - 1)
                  .arg(text.detail.toHtmlEscaped());
    html += "</div>";
    document->setHtml(html);
    const bool fits = document->size().height() <= height && WidestLine(*document) <= width;
    if (fits && size >= kSmallestReadable) return document;
    if (size <= kSmallestReadable) {
      CutTexts() << text.title + " " + text.detail;
      return document;
    }
  }
}

void DrawText(QPainter& painter, const TPalette& palette, const TText& text, const QRect& box,
              const QColor& title_colour, const QColor& detail_colour) {
  const auto document =
      LayOut(palette, text, box.width(), box.height(), title_colour, detail_colour);
  const qreal top = box.top() + (box.height() - document->size().height()) / 2;
  painter.save();
  painter.translate(box.left(), top);
  document->drawContents(&painter);
  painter.restore();
}

// Rows of an entry image; the first entry of a panel is taller, its extra
// height lies above the row.
QRect RowOf(int height, const TEdges& edges) {
  const int left = edges.left ? 1 : 0;
  return QRect(left, height - kRowHeight, kWidth - 1 - left, kRowHeight - (edges.bottom ? 1 : 0));
}

void DrawRule(QPainter& painter, int height, const TPalette& palette) {
  painter.fillRect(kInset, height - 1, kWidth - 2 * kInset, 1, palette.rule);
}

// A highlighted row gets its highlight; another one its rule, where it has one.
void DrawRowBackground(QPainter& painter, const TPalette& palette, int height, const TEdges& edges,
                       const QRect& row, bool highlighted) {
  if (highlighted)
    DrawHighlight(painter, row, palette);
  else if (!edges.bottom && edges.rule)
    DrawRule(painter, height, palette);
}

}  // namespace

QStringList& CutTexts() {
  static QStringList cut;
  return cut;
}

TPalette ReadSkinPalette(const QString& skin_file) {
  QFile file(skin_file);
  if (!file.open(QIODevice::ReadOnly))
    throw std::runtime_error("cannot read " + skin_file.toStdString());
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
  if (document.isNull())
    throw std::runtime_error(skin_file.toStdString() + ": " + error.errorString().toStdString());
  const QJsonObject colours = document.object().value("colors").toObject();
  const auto colour = [&](const char* name) {
    const QString text = colours.value(QLatin1String(name)).toString();
    if (!text.startsWith('#')) throw std::runtime_error(std::string("skin has no colour ") + name);
    return ParseColour(text);
  };
  TPalette palette;
  palette.page = colour("surface");
  palette.hover = colour("accent_soft");
  palette.edge = colour("line_strong");
  palette.rule = colour("line");
  palette.ink = colour("ink");
  palette.muted = colour("muted");
  palette.faint = colour("faint");
  palette.accent = colour("accent");
  palette.accent_dark = colour("accent_dark");
  palette.accent_top = colour("accent_light");
  palette.chip = colour("paper");
  palette.backdrop = colour("paper");
  palette.white = colour("white");
  const QJsonObject ui = document.object().value("fonts").toObject().value("ui").toObject();
  const QJsonValue family = ui.value("family");
  if (family.isArray()) {
    for (const QJsonValue& name : family.toArray()) palette.families << name.toString();
  } else if (family.isString()) {
    palette.families << family.toString();
  }
  palette.font_size = ui.value("size").toInt(12);
  return palette;
}

QImage DrawEntry(const TPalette& palette, int height, const TEdges& edges, const QString& name,
                 bool highlighted) {
  QImage image = Blank(kWidth, height, palette.page);
  QPainter painter(&image);
  Smooth(painter);
  const QRect row = RowOf(height, edges);
  DrawRowBackground(painter, palette, height, edges, row, highlighted);

  // "AVI - DivX Movie(*.avi)": the name, then its file pattern.
  const int pattern = name.lastIndexOf("(*");
  const TText text{pattern > 0 ? name.left(pattern).trimmed() : name,
                   pattern > 0 ? name.mid(pattern) : QString()};
  const QString extension =
      QString::fromStdString(ProfileExtension(name.toStdString())).mid(1).toUpper();
  DrawBadge(painter, palette, extension, row.center().y() + 0.5, highlighted);
  const QRect box(kTextLeft, row.top() + 3, kWidth - kInset - kTextLeft, row.height() - 6);
  DrawText(painter, palette, text, box, highlighted ? palette.accent_dark : palette.ink,
           highlighted ? palette.accent_dark : palette.muted);
  DrawEdges(painter, image.size(), edges, palette.edge);
  return image;
}

QImage DrawGroup(const TPalette& palette, int height, const TEdges& edges, const QString& badge,
                 const QString& caption, int count, bool highlighted) {
  QImage image = Blank(kWidth, height, palette.page);
  QPainter painter(&image);
  Smooth(painter);
  const QRect row = RowOf(height, edges);
  DrawRowBackground(painter, palette, height, edges, row, highlighted);
  DrawBadge(painter, palette, badge, row.center().y() + 0.5, highlighted);
  const TText text{caption, QStringLiteral("%1 profiles").arg(count), true};
  const QRect box(kTextLeft, row.top() + 3, kGroupRight - kTextLeft, row.height() - 6);
  DrawText(painter, palette, text, box, highlighted ? palette.accent_dark : palette.ink,
           highlighted ? palette.accent_dark : palette.muted);
  DrawChevron(painter, QPointF(kGroupRight + 14, row.center().y() + 0.5),
              highlighted ? palette.accent : palette.faint, 10);
  DrawEdges(painter, image.size(), edges, palette.edge);
  return image;
}

QImage DrawBlank(const TPalette& palette, int height, const TEdges& edges) {
  QImage image = Blank(kWidth, height, palette.page);
  QPainter painter(&image);
  DrawEdges(painter, image.size(), edges, palette.edge);
  return image;
}

QImage DrawPageSwitch(const TPalette& palette, bool next) {
  const int height = picker::kPageSwitchHeight;
  QImage image = Blank(kWidth, height, palette.page);
  QPainter painter(&image);
  Smooth(painter);
  painter.setFont(Font(palette, palette.font_size - 1, QFont::DemiBold));
  painter.setPen(palette.accent);
  const QRect box(kInset + 12, 0, kWidth - 2 * kInset - 24, height - 1);
  painter.drawText(box, Qt::AlignVCenter | (next ? Qt::AlignRight : Qt::AlignLeft),
                   next ? QStringLiteral("Next page") : QStringLiteral("Previous page"));
  const qreal middle = (height - 1) / 2.0;
  if (next) {
    DrawChevron(painter, QPointF(kWidth - kInset - 4, middle), palette.accent, 8);
  } else {
    painter.save();
    painter.translate(kInset + 4, middle);
    painter.scale(-1, 1);
    DrawChevron(painter, QPointF(0, 0), palette.accent, 8);
    painter.restore();
  }
  DrawEdges(painter, image.size(), {false, false, true}, palette.edge);
  return image;
}

QImage DrawCategory(const TPalette& palette, int k, const QString& caption, int height, bool first,
                    bool highlighted) {
  QImage image = Blank(kColumn, height, palette.page);
  QPainter painter(&image);
  Smooth(painter);
  const QRect row(1, first ? 1 : 0, kColumn - 2, height - (first ? 1 : 0));
  const QRect content(1, height - picker::kCategoryHeight, kColumn - 2, picker::kCategoryHeight);
  if (highlighted) {
    painter.fillRect(row, palette.hover);
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette.accent);
    painter.drawRoundedRect(QRectF(4, content.top() + 5, 3, content.height() - 10), 1.5, 1.5);
    painter.restore();
  }
  const qreal middle = content.top() + content.height() / 2.0;
  DrawGlyph(painter, k, QRectF(13, middle - 8, 16, 16),
            highlighted ? palette.accent : palette.muted);
  painter.setFont(Font(palette, palette.font_size, QFont::DemiBold));
  painter.setPen(highlighted ? palette.accent_dark : palette.ink);
  painter.drawText(QRect(37, content.top(), kColumn - 37 - 22, content.height()),
                   Qt::AlignVCenter | Qt::AlignLeft, caption);
  DrawChevron(painter, QPointF(kColumn - 14, middle), highlighted ? palette.accent : palette.faint,
              8);
  DrawEdges(painter, image.size(), {true, first, false}, palette.edge);
  return image;
}

QImage DrawColumnFoot(const TPalette& palette, const QString& text) {
  const int height = picker::kDecorHeight;
  QImage image = Blank(kColumn, height, palette.page);
  QPainter painter(&image);
  Smooth(painter);
  // Under fourteen categories the foot is a sliver: no room for its words.
  if (height >= 2 * palette.font_size) {
    painter.fillRect(kInset, 4, kColumn - 2 * kInset, 1, palette.rule);
    painter.setFont(Font(palette, palette.font_size - 2, QFont::Normal));
    painter.setPen(palette.faint);
    painter.drawText(QRect(0, 5, kColumn, height - 6), Qt::AlignCenter, text);
  }
  DrawEdges(painter, image.size(), {true, false, true}, palette.edge);
  return image;
}

QImage DrawIcon(const TPalette& palette, int k) {
  constexpr int kSize = 36;
  QImage image = Blank(kSize, kSize, palette.backdrop);
  QPainter painter(&image);
  Smooth(painter);
  QLinearGradient fill(0, 0, 0, kSize);
  fill.setColorAt(0, palette.accent_top);
  fill.setColorAt(1, palette.accent);
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  painter.drawRoundedRect(QRectF(0.5, 0.5, kSize - 1, kSize - 1), 8, 8);
  DrawGlyph(painter, k, QRectF(7, 7, 22, 22), palette.white);
  return image;
}

}  // namespace fp::art
