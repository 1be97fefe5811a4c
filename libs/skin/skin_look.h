// How an object looks in one state: fill, border, text, icon, and the parts of
// a slider. Read from a style of the skin file after its states are merged.
#pragma once

#include <QColor>
#include <QHash>
#include <QJsonObject>
#include <QMargins>
#include <QString>
#include <QStringList>

namespace skin {

using TColorTable = QHash<QString, QColor>;

struct TFontFace {
  QStringList families;
  int size = 12;      // pixels
  int min_size = 0;   // a long text shrinks down to this before it is elided
  int weight = 400;   // CSS weights: 400 normal, 600 semibold, 700 bold
  bool caps = false;  // shown in capitals whatever the text
  qreal spacing = 0;  // extra pixels between letters
};

using TFontTable = QHash<QString, TFontFace>;

struct TLook {
  QColor fill;         // invalid: nothing is filled
  QColor fill_bottom;  // valid: a vertical gradient from fill to this
  QColor border;       // invalid: no border
  qreal border_width = 1;
  bool dashed = false;
  qreal radius = 0;
  QColor shadow;  // one pixel below the shape, for a lifted look
  QColor color = Qt::black;
  TFontFace font;
  Qt::Alignment align = Qt::AlignCenter;
  QMargins padding;
  bool wrap = false;
  QString icon;
  QColor icon_color;  // invalid: the text colour
  int icon_size = 16;
  int icon_gap = 6;
  bool icon_right = false;
  // Slider parts: the track, its part left of the thumb, and the thumb.
  QColor track;
  QColor bar;
  QColor thumb;
  QColor thumb_border;
  int track_height = 4;
  int thumb_size = 12;
};

struct TLooks {
  TLook normal;
  TLook hover;
  TLook pressed;
};

// Reads the keys of one merged look; `where` names the place for messages.
// Raises TSkinError for an unknown key, colour, font or a wrong value.
TLook ParseLook(const QJsonObject& json, const TColorTable& colors, const TFontTable& fonts,
                const QString& where);

QColor ParseColor(const QJsonValue& value, const TColorTable& colors, const QString& where);
TFontFace ParseFont(const QJsonValue& value, const TFontTable& fonts, const QString& where);

// Later keys win; used for style bases, state overrides and object overrides.
QJsonObject Merged(QJsonObject base, const QJsonObject& over);

}  // namespace skin
