/*
 * Turns the JSON of one look into a TLook, resolving colour and font names through tables the
 * caller passes in. ParseLook checks the whole key set first, then copies each key that is present
 * onto a default TLook, so absent keys keep the defaults declared with the struct. ParseColor and
 * ParseFont also serve single values elsewhere. Merged lays one object's keys over another's, with
 * later keys winning, and yields the object ParseLook reads. Every fault goes through Fail, with a
 * place made from `where` and the key name, for example "button fill".
 */
#include "skin/skin_look.h"

#include <QRegularExpression>

#include "skin/skin_json.h"

namespace skin {

namespace {

// "#rrggbb" or "#rrggbbaa", as skin authors know them from CSS.
QColor ParseHex(const QString& text, const QString& where) {
  // Built once and reused. It takes six hex digits, with two optional digits for alpha;
  // "#ff000080" is red with alpha 0x80, which is 128.
  static const QRegularExpression hex("^#([0-9a-fA-F]{6})([0-9a-fA-F]{2})?$");
  const QRegularExpressionMatch match = hex.match(text);
  if (!match.hasMatch()) Fail(where + ": \"" + text + "\" is not a colour (#rrggbb or #rrggbbaa)");
  // A colour built from six digits is opaque, so the alpha is set afterwards, only when the last
  // two digits were given.
  QColor color(QStringLiteral("#") + match.captured(1));
  if (match.hasCaptured(2)) color.setAlpha(match.captured(2).toInt(nullptr, 16));
  return color;
}

// A number must be whole and from 100 to 900. The four names map to the matching CSS weights, and
// Fail does not return for any other name.
int ParseWeight(const QJsonValue& value, const QString& where) {
  if (value.isDouble()) {
    const int weight = ReadInt(value, where);
    if (weight < 100 || weight > 900) Fail(where + ": a weight from 100 to 900 is expected");
    return weight;
  }
  const QString name = ReadString(value, where);
  if (name == "normal") return 400;
  if (name == "medium") return 500;
  if (name == "semibold") return 600;
  if (name == "bold") return 700;
  Fail(where + ": unknown weight \"" + name + "\"");
}

// A single number pads all sides. [a, b] puts a on left and right and b on top and bottom, so [8,
// 4] gives 8, 4, 8, 4. Four numbers follow QMargins order: left, top, right, bottom. Fractions are
// truncated by the casts.
QMargins ParsePadding(const QJsonValue& value, const QString& where) {
  if (value.isDouble()) {
    const int all = ReadInt(value, where);
    return {all, all, all, all};
  }
  const std::vector<double> n = ReadNumbers(value, {2, 4}, where);
  if (n.size() == 2)
    return {static_cast<int>(n[0]), static_cast<int>(n[1]), static_cast<int>(n[0]),
            static_cast<int>(n[1])};
  return {static_cast<int>(n[0]), static_cast<int>(n[1]), static_cast<int>(n[2]),
          static_cast<int>(n[3])};
}

// Centre is the default on both axes, so "center", or a missing key, keeps it. The result always
// holds exactly one horizontal and one vertical flag.
Qt::Alignment ParseAlign(const QJsonObject& json, const QString& where) {
  Qt::Alignment horizontal = Qt::AlignHCenter;
  Qt::Alignment vertical = Qt::AlignVCenter;
  if (json.contains("align")) {
    const QString name = ReadString(json["align"], where + " align");
    if (name == "left")
      horizontal = Qt::AlignLeft;
    else if (name == "right")
      horizontal = Qt::AlignRight;
    else if (name != "center")
      Fail(where + ": align is left, center or right");
  }
  if (json.contains("valign")) {
    const QString name = ReadString(json["valign"], where + " valign");
    if (name == "top")
      vertical = Qt::AlignTop;
    else if (name == "bottom")
      vertical = Qt::AlignBottom;
    else if (name != "center")
      Fail(where + ": valign is top, center or bottom");
  }
  return horizontal | vertical;
}

}  // namespace

// `base` is taken by value, so the caller's object is unchanged. A key in `over` replaces the
// whole value, so a nested font object is replaced entirely, not merged.
QJsonObject Merged(QJsonObject base, const QJsonObject& over) {
  for (auto it = over.begin(); it != over.end(); ++it) base.insert(it.key(), it.value());
  return base;
}

// "none" yields an invalid QColor, which TLook reads as "nothing drawn". It is tested before the
// table, so a table entry named "none" can never be reached.
QColor ParseColor(const QJsonValue& value, const TColorTable& colors, const QString& where) {
  const QString text = ReadString(value, where);
  if (text == "none") return {};
  if (text.startsWith('#')) return ParseHex(text, where);
  const auto it = colors.find(text);
  if (it == colors.end()) Fail(where + ": unknown colour \"" + text + "\"");
  return *it;
}

// A string names a font in the table as it stands. An object starts from its "base" font, or from
// a default TFontFace, and each key present overrides one field.
TFontFace ParseFont(const QJsonValue& value, const TFontTable& fonts, const QString& where) {
  auto named = [&](const QJsonValue& name_value) {
    const QString name = ReadString(name_value, where);
    const auto it = fonts.find(name);
    if (it == fonts.end()) Fail(where + ": unknown font \"" + name + "\"");
    return *it;
  };
  if (value.isString()) return named(value);

  const QJsonObject json = ReadObject(value, where);
  CheckKeys(json, {"base", "family", "size", "min_size", "weight", "caps", "spacing"}, where);
  TFontFace font = json.contains("base") ? named(json["base"]) : TFontFace{};
  if (json.contains("family")) {
    // "family" replaces the inherited list rather than adding to it; it takes one name or a list
    // of names.
    font.families.clear();
    if (json["family"].isArray()) {
      for (const QJsonValue& family : json["family"].toArray())
        font.families << ReadString(family, where + " family");
    } else {
      font.families << ReadString(json["family"], where + " family");
    }
  }
  if (json.contains("size")) font.size = ReadInt(json["size"], where + " size");
  if (json.contains("min_size")) font.min_size = ReadInt(json["min_size"], where + " min_size");
  if (json.contains("weight")) font.weight = ParseWeight(json["weight"], where + " weight");
  if (json.contains("caps")) font.caps = ReadBool(json["caps"], where + " caps");
  if (json.contains("spacing")) font.spacing = ReadNumber(json["spacing"], where + " spacing");
  // Checked after the overrides, so an inherited size below 6 fails too. min_size is not compared
  // with size here; FitText caps it at size.
  if (font.size < 6) Fail(where + ": a font smaller than 6 pixels cannot be read");
  return font;
}

TLook ParseLook(const QJsonObject& json, const TColorTable& colors, const TFontTable& fonts,
                const QString& where) {
  CheckKeys(json, {"fill",  "border",     "border_width", "dashed",       "radius",    "shadow",
                   "color", "font",       "align",        "valign",       "padding",   "wrap",
                   "icon",  "icon_color", "icon_size",    "icon_gap",     "icon_side", "track",
                   "bar",   "thumb",      "thumb_border", "track_height", "thumb_size"},
            where);
  TLook look;
  // These lambdas add the key to the place, so a message reads, for example, "button border:
  // unknown colour".
  auto color = [&](const char* key) {
    return ParseColor(json[key], colors, where + " " + QLatin1String(key));
  };
  auto number = [&](const char* key) { return ReadNumber(json[key], where + " " + key); };
  auto integer = [&](const char* key) { return ReadInt(json[key], where + " " + key); };

  // A list of exactly two colours gives a top-to-bottom gradient, and a single value gives a flat
  // fill. Either colour may be "none".
  if (json.contains("fill")) {
    if (json["fill"].isArray()) {
      const QJsonArray stops = json["fill"].toArray();
      if (stops.size() != 2) Fail(where + " fill: a gradient has a top and a bottom colour");
      look.fill = ParseColor(stops[0], colors, where + " fill");
      look.fill_bottom = ParseColor(stops[1], colors, where + " fill");
    } else {
      look.fill = color("fill");
    }
  }
  if (json.contains("border")) look.border = color("border");
  if (json.contains("border_width")) look.border_width = number("border_width");
  if (json.contains("dashed")) look.dashed = ReadBool(json["dashed"], where + " dashed");
  if (json.contains("radius")) look.radius = number("radius");
  if (json.contains("shadow")) look.shadow = color("shadow");
  if (json.contains("color")) look.color = color("color");
  if (json.contains("font")) look.font = ParseFont(json["font"], fonts, where + " font");
  // Always read, so a look without "align" or "valign" gets centre on both axes.
  look.align = ParseAlign(json, where);
  if (json.contains("padding")) look.padding = ParsePadding(json["padding"], where + " padding");
  if (json.contains("wrap")) look.wrap = ReadBool(json["wrap"], where + " wrap");
  if (json.contains("icon")) look.icon = ReadString(json["icon"], where + " icon");
  if (json.contains("icon_color")) look.icon_color = color("icon_color");
  if (json.contains("icon_size")) look.icon_size = integer("icon_size");
  if (json.contains("icon_gap")) look.icon_gap = integer("icon_gap");
  // Only "left" and "right" are accepted, and only "right" sets icon_right.
  if (json.contains("icon_side")) {
    const QString side = ReadString(json["icon_side"], where + " icon_side");
    if (side != "left" && side != "right") Fail(where + ": icon_side is left or right");
    look.icon_right = side == "right";
  }
  if (json.contains("track")) look.track = color("track");
  if (json.contains("bar")) look.bar = color("bar");
  if (json.contains("thumb")) look.thumb = color("thumb");
  if (json.contains("thumb_border")) look.thumb_border = color("thumb_border");
  if (json.contains("track_height")) look.track_height = integer("track_height");
  if (json.contains("thumb_size")) look.thumb_size = integer("thumb_size");
  return look;
}

}  // namespace skin
