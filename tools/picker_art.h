// How the picker's bitmaps look: the skin's palette and font, and one
// drawing per kind of image, in a normal and a highlighted look.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>

namespace fp::art {

struct TPalette {
  QColor page;         // entry and column background
  QColor hover;        // a highlighted row
  QColor edge;         // the outer edges of the panels
  QColor rule;         // hairlines between rows
  QColor ink;          // names
  QColor muted;        // file patterns, glyphs
  QColor faint;        // chevrons, footers
  QColor accent;       // the highlight
  QColor accent_dark;  // highlighted text
  QColor accent_top;   // the icons' gradient, top
  QColor chip;         // a format badge
  QColor backdrop;     // what lies around the category icon
  QColor white;
  QStringList families;
  int font_size = 12;  // pixels
};

// The palette and font of the skin file; throws std::runtime_error.
TPalette ReadSkinPalette(const QString& skin_file);

// Which outer edges of its panel an image carries.
struct TEdges {
  bool left = false;
  bool top = false;
  bool bottom = false;
  bool rule = true;  // a hairline under the row, where another row follows
};

// An entry naming a profile: the display name, split into the name and the
// file pattern, beside a badge of its extension.
QImage DrawEntry(const TPalette& palette, int height, const TEdges& edges, const QString& name,
                 bool highlighted);
// A group entry: opens a sub-panel of count profiles.
QImage DrawGroup(const TPalette& palette, int height, const TEdges& edges, const QString& badge,
                 const QString& caption, int count, bool highlighted);
// A filler or an inert image: the empty rest of a panel.
QImage DrawBlank(const TPalette& palette, int height, const TEdges& edges);
QImage DrawPageSwitch(const TPalette& palette, bool next);

QImage DrawCategory(const TPalette& palette, int k, const QString& caption, int height, bool first,
                    bool highlighted);
QImage DrawColumnFoot(const TPalette& palette, const QString& text);
QImage DrawIcon(const TPalette& palette, int k);

// The names drawn so far that did not fit their row at a readable size.
QStringList& CutTexts();

}  // namespace fp::art
