/*
 * Turns skin JSON into TSkinData. ParseSkin checks that the text is one JSON object and hands it
 * to TSkinReader, whose Read works through the sections in a fixed order because later ones look
 * up earlier ones by name. Colours and fonts go into tables that looks draw on. Icons are read
 * before forms check their objects' icon names. Styles are resolved lazily as forms and the focus
 * ring ask for them, each cached once merged with its bases. Fonts and styles both stop base
 * chains that lead back to themselves, and every failure goes through Fail with the file and place
 * named.
 */
#include "skin/skin_file.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <algorithm>
#include <cmath>

#include "skin/skin_json.h"

namespace skin {

namespace {

// The only colour roles "controls" takes. Any other key except "radius" fails.
const char* const kControlRoles[] = {
    "window",      "surface",   "alt_surface",    "text",  "muted",  "line",  "accent",
    "accent_text", "selection", "selection_text", "hover", "header", "track",
};

// A style as written: its changes per state, with its bases' changes below.
struct TRawStyle {
  // Each state stays unparsed JSON, so later layers can still be merged over it before ParseLook
  // reads it.
  QJsonObject normal;
  QJsonObject hover;
  QJsonObject pressed;
};

class TSkinReader {
 public:
  TSkinReader(const QJsonObject& root, const QString& path) : root_(root), path_(path) {}

  std::shared_ptr<TSkinData> Read() {
    // Any top-level key outside these fails. "about" is allowed but never read.
    CheckKeys(root_, {"about", "colors", "fonts", "icons", "styles", "controls", "forms"}, path_);
    auto data = std::make_shared<TSkinData>();
    data->path = path_;
    ReadColors();
    ReadFonts();
    ReadIcons(*data);
    styles_json_ = Section("styles");
    ReadControls(*data);
    ReadForms(*data);
    ReadFocus(*data);
    return data;
  }

 private:
  QString At(const QString& place) const { return path_ + ": " + place; }

  QJsonObject Section(const char* name) const {
    // A missing section reads as an empty object, so leaving one out is the same as writing {}.
    if (!root_.contains(name)) return {};
    return ReadObject(root_[name], At(QLatin1String(name)));
  }

  void ReadColors() {
    const QJsonObject colors = Section("colors");
    for (auto it = colors.begin(); it != colors.end(); ++it) {
      const QString where = At("colour \"" + it.key() + "\"");
      const QString text = ReadString(it.value(), where);
      // Table colours must start with '#', and ParseColor gets an empty table here, so no entry
      // can name another.
      if (!text.startsWith('#')) Fail(where + ": a colour of the table is written #rrggbb");
      colors_.insert(it.key(), ParseColor(it.value(), {}, where));
    }
  }

  // Fonts may build on each other in any order.
  void ReadFonts() {
    fonts_json_ = Section("fonts");
    // Font is memoised, so a font whose base sorts later reads that base first. For example,
    // "bold" with base "ui" reads "ui" inside Font("bold").
    for (const QString& name : fonts_json_.keys()) Font(name);
  }

  void Font(const QString& name) {
    if (fonts_.contains(name)) return;
    const QString where = At("font \"" + name + "\"");
    // A name still in progress means the chain looped. With a based on b and b on a, the error is
    // raised at a.
    if (fonts_in_progress_.contains(name)) Fail(where + ": its bases lead back to it");
    fonts_in_progress_.insert(name);
    const QJsonObject json = ReadObject(fonts_json_.value(name), where);
    if (json.contains("base")) {
      const QString base = ReadString(json["base"], where + " base");
      if (!fonts_json_.contains(base)) Fail(where + ": unknown font \"" + base + "\"");
      Font(base);
    }
    // The base is already in fonts_ here, so ParseFont can build on it.
    fonts_.insert(name, ParseFont(json, fonts_, where));
    fonts_in_progress_.remove(name);
  }

  void ReadIcons(TSkinData& data) {
    const QJsonObject icons = Section("icons");
    for (auto it = icons.begin(); it != icons.end(); ++it)
      data.icons.insert(it.key(), ParseIcon(it.value(), At("icon \"" + it.key() + "\"")));
  }

  void ReadControls(TSkinData& data) {
    const QJsonObject controls = Section("controls");
    for (auto it = controls.begin(); it != controls.end(); ++it) {
      const QString where = At("controls " + it.key());
      // radius is the one key of "controls" that is not a colour.
      if (it.key() == "radius") {
        data.controls.radius = ReadInt(it.value(), where);
        continue;
      }
      const bool known = std::any_of(std::begin(kControlRoles), std::end(kControlRoles),
                                     [&](const char* role) { return it.key() == role; });
      if (!known) Fail(At("controls: unknown role \"" + it.key() + "\""));
      // Control colours may name entries of the colour table.
      data.controls.colors.insert(it.key(), ParseColor(it.value(), colors_, where));
    }
  }

  const TRawStyle& Style(const QString& name, const QString& user) {
    if (auto it = styles_.find(name); it != styles_.end()) return *it;
    // user names the place that asked for the style, so the message points at the reference, not
    // the style.
    if (!styles_json_.contains(name)) Fail(user + ": unknown style \"" + name + "\"");
    const QString where = At("style \"" + name + "\"");
    if (styles_in_progress_.contains(name)) Fail(where + ": its bases lead back to it");
    styles_in_progress_.insert(name);

    const QJsonObject json = ReadObject(styles_json_.value(name), where);
    CheckKeys(json, {"base", "normal", "hover", "pressed"}, where);
    TRawStyle style;
    // The base's merged states are copied first. This style's own changes for each state are then
    // merged over them.
    if (json.contains("base")) style = Style(ReadString(json["base"], where + " base"), where);
    auto state = [&](const char* key) {
      return json.contains(key) ? ReadObject(json[key], where + " " + key) : QJsonObject();
    };
    style.normal = Merged(style.normal, state("normal"));
    style.hover = Merged(style.hover, state("hover"));
    style.pressed = Merged(style.pressed, state("pressed"));

    styles_in_progress_.remove(name);
    return *styles_.insert(name, style);
  }

  // The looks of something with an optional "style" and "look" (changes to
  // every state) and, for objects, an "icon".
  TLooks Looks(const QJsonObject& json, const QString& where) {
    TRawStyle style;
    if (json.contains("style")) style = Style(ReadString(json["style"], where + " style"), where);
    QJsonObject own;
    if (json.contains("look")) own = ReadObject(json["look"], where + " look");
    if (json.contains("icon")) own.insert("icon", ReadString(json["icon"], where + " icon"));

    // Layers build on each other. Normal is the style's normal plus the object's own look. Hover
    // adds the style's hover changes to that, and pressed adds the style's pressed changes to
    // hover. A key in the own look is therefore overridden in hover and pressed by a style change
    // to the same key.
    const QJsonObject normal = Merged(style.normal, own);
    const QJsonObject hover = Merged(normal, style.hover);
    const QJsonObject pressed = Merged(hover, style.pressed);
    TLooks looks;
    looks.normal = ParseLook(normal, colors_, fonts_, where);
    looks.hover = ParseLook(hover, colors_, fonts_, where + " hover");
    looks.pressed = ParseLook(pressed, colors_, fonts_, where + " pressed");
    return looks;
  }

  // An empty icon name means no icon and passes.
  void CheckIcon(const TSkinData& data, const TLook& look, const QString& where) const {
    if (!look.icon.isEmpty() && !data.icons.contains(look.icon))
      Fail(where + ": unknown icon \"" + look.icon + "\"");
  }

  TObjectDef Decor(const QJsonValue& value, const TSkinData& data, const QString& where) {
    const QJsonObject json = ReadObject(value, where);
    CheckKeys(json, {"rect", "anchor", "style", "look", "text", "icon"}, where);
    TObjectDef decor;
    decor.rect = ReadRect(json["rect"], where + " rect");
    if (json.contains("anchor")) decor.anchor = ReadAnchor(json["anchor"], where + " anchor");
    decor.looks = Looks(json, where);
    decor.text = json.contains("text") ? ReadString(json["text"], where + " text") : QString();
    // Decor with text counts as text, any other as an image. With mouse false it is never hit.
    decor.kind = decor.text.isEmpty() ? TKind::kImage : TKind::kText;
    decor.mouse = false;
    CheckIcon(data, decor.looks.normal, where);
    return decor;
  }

  TObjectDef Object(const QJsonValue& value, const TSkinData& data, const QString& form_where) {
    const QJsonObject json = ReadObject(value, form_where + " object");
    // The name is read first so that every later message names the object.
    const QString name =
        json.contains("name") ? ReadString(json["name"], form_where + " object name") : QString();
    const QString where = form_where + " object \"" + name + "\"";
    if (name.isEmpty()) Fail(where + ": an object needs a name");
    CheckKeys(json,
              {"name", "kind", "rect", "anchor", "style", "look", "text", "icon", "visible",
               "mouse", "position"},
              where);
    TObjectDef object;
    object.name = name;
    const QString kind = ReadString(json["kind"], where + " kind");
    // Any kind word other than these four fails.
    if (kind == "button")
      object.kind = TKind::kButton;
    else if (kind == "text")
      object.kind = TKind::kText;
    else if (kind == "slider")
      object.kind = TKind::kSlider;
    else if (kind == "image")
      object.kind = TKind::kImage;
    else
      Fail(where + ": kind is button, text, slider or image");
    object.rect = ReadRect(json["rect"], where + " rect");
    if (json.contains("anchor")) object.anchor = ReadAnchor(json["anchor"], where + " anchor");
    object.looks = Looks(json, where);
    if (json.contains("text")) object.text = ReadString(json["text"], where + " text");
    if (json.contains("visible")) object.visible = ReadBool(json["visible"], where + " visible");
    if (json.contains("mouse")) object.mouse = ReadBool(json["mouse"], where + " mouse");
    if (json.contains("position")) {
      object.position = ReadInt(json["position"], where + " position");
      // Slider positions are kept on a 0 to 10000 scale.
      if (object.position < 0 || object.position > 10000)
        Fail(where + ": position runs from 0 to 10000");
    }
    // All three states are checked, since a style's hover or pressed changes can name a different
    // icon.
    CheckIcon(data, object.looks.normal, where);
    CheckIcon(data, object.looks.hover, where + " hover");
    CheckIcon(data, object.looks.pressed, where + " pressed");
    return object;
  }

  void ReadFocus(TSkinData& data) {
    // The focus style is optional. It is read as if an object had only "style": "focus", and just
    // its normal look is kept.
    if (!styles_json_.contains("focus")) return;
    QJsonObject json;
    json.insert("style", "focus");
    data.focus = Looks(json, At("style \"focus\"")).normal;
  }

  void ReadForms(TSkinData& data) {
    const QJsonObject forms = Section("forms");
    // A skin with no forms, or no "forms" section, fails.
    if (forms.isEmpty()) Fail(At("the skin has no forms"));
    for (auto it = forms.begin(); it != forms.end(); ++it) {
      const QString where = At("form \"" + it.key() + "\"");
      const QJsonObject json = ReadObject(it.value(), where);
      CheckKeys(json, {"size", "background", "decor", "objects"}, where);
      TFormDef form;
      form.name = it.key();
      const std::vector<double> size = ReadNumbers(json["size"], {2}, where + " size");
      // Sizes are truncated to whole pixels: 750.9 becomes 750.
      form.size = QSize(static_cast<int>(size[0]), static_cast<int>(size[1]));
      if (form.size.width() <= 0 || form.size.height() <= 0)
        Fail(where + ": the size must be positive");
      if (json.contains("background")) {
        const QString at = where + " background";
        const QJsonObject background = ReadObject(json["background"], at);
        CheckKeys(background, {"style", "look"}, at);
        // A background uses only its normal look; hover and pressed changes are never shown.
        form.background = Looks(background, at).normal;
      }
      if (json.contains("decor")) {
        const QJsonArray decor = ReadArray(json["decor"], where + " decor");
        for (int i = 0; i < decor.size(); ++i)
          form.decor.push_back(Decor(decor[i], data, where + " decor " + QString::number(i + 1)));
      }
      QSet<QString> names;
      for (const QJsonValue& value : ReadArray(json["objects"], where + " objects")) {
        TObjectDef object = Object(value, data, where);
        // Names must be unique within one form; two forms may reuse a name.
        if (names.contains(object.name))
          Fail(where + ": two objects are named \"" + object.name + "\"");
        names.insert(object.name);
        form.objects.push_back(std::move(object));
      }
      data.forms.push_back(std::move(form));
    }
  }

  const QJsonObject root_;
  const QString path_;
  TColorTable colors_;
  QJsonObject fonts_json_;
  TFontTable fonts_;
  QSet<QString> fonts_in_progress_;
  QJsonObject styles_json_;
  QHash<QString, TRawStyle> styles_;
  QSet<QString> styles_in_progress_;
};

// Line and column of a byte offset, for a parse error a person can find.
QString LineAndColumn(const QByteArray& text, int offset) {
  int line = 1;
  int column = 1;
  for (int i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return QStringLiteral("line %1, column %2").arg(line).arg(column);
}

}  // namespace

QRect Anchored(const QRect& rect, const TAnchor& anchor, const QSize& added) {
  // Each edge moves by its share of the added size, rounded. For a 150-wide addition, share 1
  // moves an edge 150, share 0.4 moves it lround(60.0) = 60, and share 0 leaves it.
  auto moved = [](int at, double share, int by) {
    return at + static_cast<int>(std::lround(share * by));
  };
  const int left = moved(rect.left(), anchor.left, added.width());
  const int top = moved(rect.top(), anchor.top, added.height());
  // Right and bottom are taken as left plus width, one past QRect::right(). Rect (600, 10, 100,
  // 30) with left 0 and right 1 then stretches to 250 wide.
  const int right = moved(rect.left() + rect.width(), anchor.right, added.width());
  const int bottom = moved(rect.top() + rect.height(), anchor.bottom, added.height());
  return QRect(left, top, right - left, bottom - top);
}

const TFormDef* TSkinData::FindForm(const QString& name) const {
  // A linear search; the first form with the name wins.
  for (const TFormDef& form : forms)
    if (form.name == name) return &form;
  return nullptr;
}

const TIcon* TSkinData::FindIcon(const QString& name) const {
  const auto it = icons.find(name);
  return it == icons.end() ? nullptr : &*it;
}

std::shared_ptr<const TSkinData> ParseSkin(const QByteArray& text, const QString& path) {
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(text, &error);
  if (error.error != QJsonParseError::NoError)
    Fail(path + " is not valid JSON (" + LineAndColumn(text, error.offset) +
         "): " + error.errorString());
  if (!document.isObject()) Fail(path + ": the skin file holds one JSON object");
  return TSkinReader(document.object(), path).Read();
}

std::shared_ptr<const TSkinData> ReadSkinFile(const QString& path) {
  // A directory or missing path is reported as not found before any open is tried.
  if (!QFileInfo(path).isFile()) Fail("skin file not found: " + path);
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    Fail("cannot read skin file " + path + ": " + file.errorString());
  return ParseSkin(file.readAll(), path);
}

}  // namespace skin
