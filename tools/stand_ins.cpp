/*
 * Builds the shared scaffolding for the preview tools: it loads a skin file onto a window, hides,
 * shows and fills named skin objects, and places plain Qt widgets at the main layout's rectangles
 * in place of the program's own controls. Find looks objects up under the window's skin root, and
 * Show, ShowEdition, SetText and PlaceOutput all go through it, so ApplyMainSkin must succeed on
 * the window first. Every widget made here is a child of the window, which owns it. Two constant
 * tables supply the source list's sample rows, one for each edition.
 */
#include "stand_ins.h"

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QProgressBar>
#include <QTreeWidget>
#include <cstdio>
#include <span>

#include "ui/main_layout.h"
#include "ui/skin_setup.h"

namespace stand_ins {

namespace {

namespace layout = fp::layout;

// One sample row of the source list, its five texts in the same order as the list's header
// columns.
struct TRow {
  const char* name;
  const char* size;
  const char* time;
  const char* status;
  const char* output;
};

constexpr TRow kFileRows[] = {
    {"holiday_2019.mp4", "1280*720", "00:12:41", "37.05%", "98.4 MB"},
    {"interview take 3.mov", "1920*1080", "00:04:02", "Status", "31.2 MB"},
    {"clip.avi", "640*480", "00:00:58", "Finish", "7.1 MB"},
    {"concert - encore.mkv", "1920*1080", "01:02:05", "Status", "481.9 MB"},
};

// The leading spaces indent the chapters under their title by hand, since the list draws no tree
// branches.
constexpr TRow kTitleRows[] = {
    {"Title_01", "720*576", "01:48:12", "Ready", "1.3 GB"},
    {"  Chapter_1", "720*576", "00:04:10", "Ready", "52.0 MB"},
    {"  Chapter_2", "720*576", "00:06:33", "Ready", "80.9 MB"},
    {"Title_02", "720*576", "00:02:41", "Ready", "33.1 MB"},
};

}  // namespace

// Loading, applying and then applying the main form happen in that order inside one try, so any
// TSkinError from the three steps returns false; the style sheet is set only after all three
// succeed.
bool ApplyMainSkin(skin::TSkin& skin, QWidget* window, const QString& file, const char* tool) {
  try {
    skin.LoadSkin(file);
    skin.ApplySkin(window);
    skin.ApplyForm(window, fp::kMainFormName);
  } catch (const skin::TSkinError& error) {
    std::fprintf(stderr, "%s: %s\n", tool, error.what());
    return false;
  }
  window->setStyleSheet(skin.StyleSheet());
  return true;
}

skin::ISkinObject* Find(skin::TSkin& skin, QWidget* window, const QString& name) {
  return skin.GetWindowObject(window)->FindObject(name);
}

// Does nothing when the skin has no object of that name.
void Show(skin::TSkin& skin, QWidget* window, const char* name, bool visible) {
  if (skin::ISkinObject* object = Find(skin, window, QString::fromLatin1(name)))
    object->SetVisible(visible);
}

void ShowEdition(skin::TSkin& skin, QWidget* window, bool title_mode) {
  for (const char* name : layout::kFileOnlyObjects) Show(skin, window, name, !title_mode);
  for (const char* name : layout::kTitleOnlyObjects) Show(skin, window, name, title_mode);
}

void SetText(skin::TSkin& skin, QWidget* window, const char* name, const QString& text) {
  skin::ISkinObject* object = Find(skin, window, QString::fromLatin1(name));
  // Objects without a text interface are left as they are, as are names that are not found.
  if (object && object->QueryText()) object->QueryText()->SetText(text);
}

QComboBox* List(QWidget* window, const QRect& place, const QStringList& items) {
  auto* list = new QComboBox(window);
  list->setGeometry(place);
  list->addItems(items);
  return list;
}

void PlaceOutput(skin::TSkin& skin, QWidget* window, const QRect& field) {
  auto* output = new QLineEdit(QStringLiteral("/home/ada/Videos/"), window);
  output->setGeometry(field);
  // The first button starts one gap right of the field: for a field at x 10 and 100 wide, right()
  // is 109, so left is 110 plus the gap. Each button is centred vertically on the field. left
  // advances even when a button is not found, so "open" keeps its place without "browse".
  int left = field.right() + 1 + layout::kOutputButtonGap;
  for (const char* name : {"browse", "open"}) {
    if (skin::ISkinObject* button = Find(skin, window, QString::fromLatin1(name)))
      button->MoveTo(left, field.top() + (field.height() - layout::kOutputButtonHeight) / 2);
    left += layout::kOutputButtonWidth + layout::kOutputButtonGap;
  }
}

void AddSourceList(QWidget* window, bool title_mode) {
  auto* list = new QTreeWidget(window);
  list->setGeometry(title_mode ? layout::kListTitleMode : layout::kListFileMode);
  list->setHeaderLabels(
      {title_mode ? "Title" : "File Name", "Size", "Time", "Status", "Output Size"});
  list->setRootIsDecorated(false);
  // Widths in pixels, in header order: name, size, time, status, output size.
  const int widths[] = {170, 86, 72, 70, 90};
  for (int i = 0; i < 5; ++i) list->setColumnWidth(i, widths[i]);
  const std::span<const TRow> rows =
      title_mode ? std::span<const TRow>(kTitleRows) : std::span<const TRow>(kFileRows);
  for (const TRow& row : rows) {
    auto* item = new QTreeWidgetItem(list, {row.name, row.size, row.time, row.status, row.output});
    if (title_mode) item->setCheckState(0, Qt::Checked);
  }
  // Both row tables hold four rows, so index 1 always exists and the selection look shows on the
  // second row.
  list->setCurrentItem(list->topLevelItem(1));
  auto* progress = new QProgressBar(window);
  progress->setGeometry(layout::kProgress);
  // The range 0..10000 makes 3705 read as 37.05%, the same as the status of the first file row.
  progress->setRange(0, 10000);
  progress->setValue(3705);
  progress->setTextVisible(false);
}

QFrame* AddPreview(QWidget* window) {
  auto* preview = new QFrame(window);
  preview->setGeometry(layout::kPreview);
  // Without auto-fill the palette's Window colour would not be painted, and the pane would show
  // the skin behind it instead of black.
  preview->setAutoFillBackground(true);
  QPalette dark = preview->palette();
  dark.setColor(QPalette::Window, Qt::black);
  preview->setPalette(dark);
  return preview;
}

}  // namespace stand_ins
