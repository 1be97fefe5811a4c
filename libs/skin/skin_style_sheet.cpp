/*
 * Turns a skin's control colours and corner radius into one Qt style sheet. The rule text holds
 * @role@ and @radius@ placeholders, and BuildStyleSheet replaces each role with the skin's colour
 * for it, or the table's default, and the radius with its number of pixels. The drop-down arrow is
 * drawn into one PNG file per colour in the temporary folder. Its rules are added only when both
 * arrow files exist.
 */
#include "skin/skin_style_sheet.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QStringList>

namespace skin {

namespace {

// A role name and its fallback colour, given as text that QColor reads.
struct TDefault {
  const char* role;
  const char* color;
};

// Each role here is both a default and a placeholder that BuildStyleSheet replaces. A @name@ used
// in kRules but missing from this table stays in the sheet as literal text.
constexpr TDefault kDefaults[] = {
    {"window", "#f4f6f9"},         {"surface", "#ffffff"},     {"alt_surface", "#f7f9fb"},
    {"text", "#1f2733"},           {"muted", "#6b7685"},       {"line", "#d5dbe3"},
    {"accent", "#2f6feb"},         {"accent_text", "#ffffff"}, {"selection", "#dce8fd"},
    {"selection_text", "#1f2733"}, {"hover", "#eef3fc"},       {"header", "#f1f4f8"},
    {"track", "#e3e8ef"},
};

// Rules written with @role@ and @radius@ in place of the values.
constexpr const char* kRules = R"(
QDialog, QMessageBox { background: @window@; color: @text@; }
QLabel, QCheckBox, QRadioButton, QGroupBox { color: @text@; }
QGroupBox { border: 1px solid @line@; border-radius: @radius@px; margin-top: 10px; padding-top: 6px; }
QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 4px; }
QPushButton { background: @surface@; color: @text@; border: 1px solid @line@;
  border-radius: @radius@px; padding: 4px 14px; min-height: 18px; }
QPushButton:hover { background: @hover@; border-color: @accent@; }
QPushButton:pressed { background: @selection@; }
QPushButton:default { background: @accent@; color: @accent_text@; border-color: @accent@; }
QPushButton:disabled { color: @muted@; }
QComboBox { background: @surface@; color: @text@; border: 1px solid @line@;
  border-radius: @radius@px; padding: 0 6px; }
QComboBox:hover, QComboBox:focus, QComboBox:on { border-color: @accent@; }
QComboBox:disabled { color: @muted@; background: @alt_surface@; }

QComboBox QAbstractItemView { background: @surface@; color: @text@; border: 1px solid @line@;
  selection-background-color: @selection@; selection-color: @selection_text@; outline: 0; }
QLineEdit { background: @surface@; color: @text@; border: 1px solid @line@;
  border-radius: @radius@px; padding: 0 6px; selection-background-color: @accent@;
  selection-color: @accent_text@; }
QLineEdit:focus { border-color: @accent@; }
QTreeView, QListView, QTableView { background: @surface@; alternate-background-color: @alt_surface@;
  color: @text@; border: 1px solid @line@; border-radius: @radius@px; outline: 0;
  selection-background-color: @selection@; selection-color: @selection_text@; }
/* The focused list and its current row show a ring: the outline is off. */
QTreeView:focus, QListView:focus, QTableView:focus { border: 2px solid @accent@; }
QTreeView::item, QListView::item { padding: 3px 2px; border: 0; }
QTreeView::item:focus, QListView::item:focus { border: 1px solid @accent@; }
QTreeView::item:hover, QListView::item:hover { background: @hover@; }
QTreeView::item:selected, QListView::item:selected { background: @selection@; color: @selection_text@; }
QHeaderView { background: @header@; border: none; border-top-left-radius: @radius@px;
  border-top-right-radius: @radius@px; }
QHeaderView::section { background: @header@; color: @muted@; border: none;
  border-right: 1px solid @line@; border-bottom: 1px solid @line@; padding: 4px 6px; font-weight: 600; }
QScrollBar:vertical { background: @surface@; width: 10px; margin: 0; border: none; }
QScrollBar:horizontal { background: @surface@; height: 10px; margin: 0; border: none; }
QScrollBar::handle:vertical { background: @line@; border-radius: 4px; min-height: 24px; margin: 2px; }
QScrollBar::handle:horizontal { background: @line@; border-radius: 4px; min-width: 24px; margin: 2px; }
QScrollBar::handle:hover { background: @muted@; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }
QMenu { background: @surface@; color: @text@; border: 1px solid @line@; padding: 4px; }
QMenu::item { padding: 5px 22px 5px 10px; border-radius: @radius@px; }
QMenu::item:selected { background: @selection@; color: @selection_text@; }
QMenu::item:disabled { color: @muted@; }
QMenu::icon { padding-left: 6px; }
QMenu::separator { height: 1px; background: @line@; margin: 4px 6px; }
QProgressBar { background: @track@; border: none; border-radius: 4px; color: @text@; }
QProgressBar::chunk { background: @accent@; border-radius: 4px; }
QToolTip { background: @surface@; color: @text@; border: 1px solid @line@; padding: 3px; }
)";

// @arrow@ and @arrow_on@ take file paths. The open list (:on) shows the accent-coloured arrow.
constexpr const char* kArrowRules = R"(
QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: center right;
  width: 20px; border: none; }
QComboBox::down-arrow { image: url(@arrow@); width: 10px; height: 10px; }
QComboBox::down-arrow:on { image: url(@arrow_on@); }
)";

// Qt style sheets take images only from files, so the drop-down arrow is drawn
// once per colour into the temporary folder. Empty when it cannot be written.
QString ArrowImage(const QColor& color) {
  // One folder per user name, so different users never share files. The name falls back to "user"
  // when USER is unset.
  const QString folder =
      QDir::tempPath() + "/framepress-skin-" + qEnvironmentVariable("USER", "user");
  // The colour's hex without its '#' names the file: #123456 gives arrow-123456.png. The same
  // colour therefore always maps to the same path.
  const QString path = folder + "/arrow-" + color.name(QColor::HexRgb).mid(1) + ".png";
  // A file already there is reused as it is, without being redrawn.
  if (QFile::exists(path)) return path;
  if (!QDir().mkpath(folder)) return {};

  // A 20x20 canvas; kArrowRules shows the arrow at 10x10 pixels.
  QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(color, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  // A downward chevron: from the left, down to the middle, up to the right.
  painter.drawPolyline(QPolygonF({{4, 7}, {10, 13}, {16, 7}}));
  // The painter must let go of the image before it is saved.
  painter.end();
  image.setDevicePixelRatio(2);

  // QSaveFile writes aside and renames on commit, so a reader never sees a half-written PNG. Any
  // failure to open, encode or commit gives an empty path.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit()) return {};
  return path;
}

// An opaque colour is written as #rrggbb. A translucent one is written as rgba with an alpha of
// 0..255, so alpha 128 ends in ", 128)".
QString ColorValue(const QColor& color) {
  if (color.alpha() == 255) return color.name(QColor::HexRgb);
  return QStringLiteral("rgba(%1, %2, %3, %4)")
      .arg(color.red())
      .arg(color.green())
      .arg(color.blue())
      .arg(color.alpha());
}

// Only names in kDefaults are looked up. The skin's own colour wins over the default, and an
// unknown role gives an invalid QColor.
QColor RoleColor(const TControlLook& controls, const char* role) {
  for (const TDefault& entry : kDefaults)
    if (qstrcmp(entry.role, role) == 0)
      return controls.colors.value(QLatin1String(role), QColor(entry.color));
  return {};
}

}  // namespace

QString BuildStyleSheet(const TControlLook& controls) {
  // trimmed drops the raw string's leading and trailing newlines.
  QString sheet = QString::fromLatin1(kRules).trimmed();
  const QString arrow = ArrowImage(RoleColor(controls, "muted"));
  const QString arrow_on = ArrowImage(RoleColor(controls, "accent"));
  // If either arrow file cannot be written, the arrow rules are left out entirely, so no url()
  // ever gets an empty path.
  if (!arrow.isEmpty() && !arrow_on.isEmpty()) {
    sheet += QLatin1Char('\n') + QString::fromLatin1(kArrowRules).trimmed();
    // "@arrow@" cannot match inside "@arrow_on@", because it needs an '@' right after "arrow".
    sheet.replace(QLatin1String("@arrow@"), arrow);
    sheet.replace(QLatin1String("@arrow_on@"), arrow_on);
  }
  // Every role in the table is replaced, whether or not the skin sets it.
  for (const TDefault& role : kDefaults)
    sheet.replace(QLatin1Char('@') + QLatin1String(role.role) + QLatin1Char('@'),
                  ColorValue(RoleColor(controls, role.role)));
  sheet.replace(QLatin1String("@radius@"), QString::number(controls.radius));
  return sheet;
}

}  // namespace skin
