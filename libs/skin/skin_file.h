// The skin file: JSON that names its colours, fonts, styles and icons once at
// the top and describes forms whose objects refer to them by name.
//
//   {
//     "colors":   {"ink": "#1f2733", ...},
//     "fonts":    {"ui": {"family": ["DejaVu Sans"], "size": 12}, ...},
//     "icons":    {"play": [{"path": "M8 5 L19 12 L8 19 Z", "fill": true}], ...},
//     "styles":   {"button": {"base": "...", "normal": {look}, "hover": {changes},
//                             "pressed": {changes}}, ...},
//     "controls": {"window": "paper", "accent": "accent", "radius": 5, ...},
//     "forms": {
//       "main": {
//         "size": [750, 540],
//         "background": {"style": "...", "look": {...}},
//         "decor": [{"rect": [x, y, w, h], "style": "...", "text": "..."}],
//         "objects": [{"name": "play", "kind": "button", "rect": [x, y, w, h],
//                      "style": "...", "text": "...", "icon": "play",
//                      "anchor": ["right", "bottom"]}]
//       }
//     }
//   }
//
// Kinds are button, text, slider and image. A state's look is the normal look
// with the state's changes; an object's own "look" and "icon" change all
// three. Objects are drawn in list order, so later ones lie on top. Decor is
// drawn under the objects and never answers the pointer; "mouse": false does
// the same for an object (its events go to what lies below).
//
// The form's size is the window's least; a larger window carries each object
// and decor by its "anchor": the window edges it keeps to, as a list of
// "left", "top", "right" and "bottom" (keeping to both edges of a pair, it
// stretches), or as the share of the added width or height each of its own
// edges moves by, {"left": 0.4, "right": 1} (an edge left out moves with its
// pair's other edge). Without one it keeps to the left and top.
//
// A style named "focus", when the skin has one, is the ring drawn around the
// object that has the keyboard focus.
#pragma once

#include <QHash>
#include <QRect>
#include <QSize>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "skin/skin_icons.h"
#include "skin/skin_look.h"

namespace skin {

enum class TKind { kButton, kText, kSlider, kImage };

// How far each edge moves, as a share of what the window adds to the form's
// width (left, right) or height (top, bottom).
struct TAnchor {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;

  bool operator==(const TAnchor&) const = default;
};

// Where a rectangle of the form lies in a window `added` larger than the form.
QRect Anchored(const QRect& rect, const TAnchor& anchor, const QSize& added);

struct TObjectDef {
  QString name;
  TKind kind = TKind::kImage;
  QRect rect;
  TAnchor anchor;
  TLooks looks;
  QString text;
  bool visible = true;
  bool mouse = true;
  int position = 0;  // a slider's start, 0..10000
};

struct TFormDef {
  QString name;
  QSize size;
  TLook background;
  std::vector<TObjectDef> decor;
  std::vector<TObjectDef> objects;
};

// Colours by role for the ordinary controls' style sheet.
struct TControlLook {
  TColorTable colors;
  int radius = 4;
};

struct TSkinData {
  QString path;
  QHash<QString, TIcon> icons;
  std::vector<TFormDef> forms;
  TControlLook controls;
  std::optional<TLook> focus;  // the "focus" style's look

  const TFormDef* FindForm(const QString& name) const;
  const TIcon* FindIcon(const QString& name) const;
};

// Raises TSkinError for a missing or unreadable file, text that is not JSON,
// or a skin that refers to something it does not define.
std::shared_ptr<const TSkinData> ReadSkinFile(const QString& path);

// The same for skin text already in memory; `path` only names it in messages.
std::shared_ptr<const TSkinData> ParseSkin(const QByteArray& text, const QString& path);

}  // namespace skin
