// Shows the main window's skin with plain stand-ins for the ordinary controls,
// at their places, so the look can be judged without the program.
//
//   skin_preview [--dvd] [--empty] [--skin FILE] [--screenshot FILE.png]
//                [--hover NAME] [--press NAME] [--profile TEXT] [--hint TEXT]
//                [--position 0..10000] [--time TEXT] [--zoom x,y,w,h,factor]
//
// --dvd lays the window out for the DVD edition; --empty shows it as it
// starts, before sources are added; --hover and --press put the pointer on an
// object (and hold the button down) before the screenshot.
#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QTreeWidget>
#include <cstdio>
#include <span>

#include "skin/skin.h"
#include "skin/skin_object.h"
#include "skin/skin_paint.h"
#include "ui/main_layout.h"

namespace {

namespace layout = fp::layout;

constexpr const char* kForm = "qelvudoraradudavo";
// The size the program gives "browse" and "open" when it places them.
constexpr int kOutputButtonWidth = 36;
constexpr int kOutputButtonHeight = 24;

constexpr const char* kFileOnly[] = {"openfiles", "openfolder", "file"};
constexpr const char* kTitleOnly[] = {"dvdopen", "ifoopen", "dvdfile", "chapter",
                                      "cutter",  "audio",   "subtitle"};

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

constexpr TRow kTitleRows[] = {
    {"Title_01", "720*576", "01:48:12", "Ready", "1.3 GB"},
    {"  Chapter_1", "720*576", "00:04:10", "Ready", "52.0 MB"},
    {"  Chapter_2", "720*576", "00:06:33", "Ready", "80.9 MB"},
    {"Title_02", "720*576", "00:02:41", "Ready", "33.1 MB"},
};

skin::ISkinObject* Find(skin::TSkin& skin, QWidget* window, const QString& name) {
  return skin.GetWindowObject(window)->FindObject(name);
}

void Show(skin::TSkin& skin, QWidget* window, const char* name, bool visible) {
  if (skin::ISkinObject* object = Find(skin, window, QString::fromLatin1(name)))
    object->SetVisible(visible);
}

void SetText(skin::TSkin& skin, QWidget* window, const char* name, const QString& text) {
  skin::ISkinObject* object = Find(skin, window, QString::fromLatin1(name));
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
  int left = field.right() + 1 + layout::kOutputButtonGap;
  for (const char* name : {"browse", "open"}) {
    if (skin::ISkinObject* button = Find(skin, window, QString::fromLatin1(name)))
      button->MoveTo(left, field.top() + (field.height() - kOutputButtonHeight) / 2);
    left += kOutputButtonWidth + layout::kOutputButtonGap;
  }
}

void AddSourceList(QWidget* window, bool title_mode) {
  auto* list = new QTreeWidget(window);
  list->setGeometry(title_mode ? layout::kListTitleMode : layout::kListFileMode);
  list->setHeaderLabels(
      {title_mode ? "Title" : "File Name", "Size", "Time", "Status", "Output Size"});
  list->setRootIsDecorated(false);
  const int widths[] = {170, 86, 72, 70, 90};
  for (int i = 0; i < 5; ++i) list->setColumnWidth(i, widths[i]);
  const std::span<const TRow> rows =
      title_mode ? std::span<const TRow>(kTitleRows) : std::span<const TRow>(kFileRows);
  for (const TRow& row : rows) {
    auto* item = new QTreeWidgetItem(list, {row.name, row.size, row.time, row.status, row.output});
    if (title_mode) item->setCheckState(0, Qt::Checked);
  }
  list->setCurrentItem(list->topLevelItem(1));
  auto* progress = new QProgressBar(window);
  progress->setGeometry(layout::kProgress);
  progress->setRange(0, 10000);
  progress->setValue(3705);
  progress->setTextVisible(false);
}

// Puts the pointer on an object's centre, and holds the button down there.
void Point(skin::TSkin& skin, QWidget* window, const QString& name, bool press) {
  auto* object = dynamic_cast<skin::TSkinObject*>(Find(skin, window, name));
  if (!object) {
    std::fprintf(stderr, "skin_preview: no object \"%s\"\n", qPrintable(name));
    return;
  }
  const QPointF at = QRectF(object->Rect()).center();
  QMouseEvent move(QEvent::MouseMove, at, skin.mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(&skin, &move);
  if (!press) return;
  QMouseEvent down(QEvent::MouseButtonPress, at, skin.mapToGlobal(at), Qt::LeftButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&skin, &down);
}

// Every text the skin shows, checked against its place in each state: a text
// that must shrink or be elided is reported.
int ReportFit(skin::TSkin& skin, QWidget* window) {
  int faults = 0;
  auto* root = dynamic_cast<skin::TSkinObject*>(skin.GetWindowObject(window));
  for (const auto& object : root->Children()) {
    if (object->Text().isEmpty() || object->IsSlider()) continue;
    const skin::TLooks& looks = object->Def().looks;
    for (const skin::TLook* look : {&looks.normal, &looks.hover, &looks.pressed}) {
      const QRect box = skin::TextBox(*look, object->Rect());
      const skin::TFittedText fitted =
          skin::FitText(*look, object->Text(), box.width(), box.height());
      if (fitted.fits && fitted.font.pixelSize() == look->font.size) continue;
      std::fprintf(stderr, "skin_preview: \"%s\" in %s: %s at %dpx\n", qPrintable(object->Text()),
                   qPrintable(object->GetName()), fitted.fits ? "shrinks" : "does not fit",
                   fitted.font.pixelSize());
      ++faults;
      break;
    }
  }
  return faults;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addHelpOption();
  const QCommandLineOption dvd("dvd", "Lay the window out for the DVD edition.");
  const QCommandLineOption empty("empty", "Show the window as it starts, without sources.");
  const QCommandLineOption skin_file("skin", "Skin file.", "file", FP_BIN_DIR "/skn.skn");
  const QCommandLineOption screenshot("screenshot", "Save the window as an image and quit.",
                                      "file");
  const QCommandLineOption hover("hover", "Point at an object.", "name");
  const QCommandLineOption press("press", "Press the mouse on an object.", "name");
  const QCommandLineOption profile("profile", "Profile name shown.", "text",
                                   "AVI-DivX Movie(*.avi)");
  const QCommandLineOption hint("hint", "Hint line text.", "text",
                                "Click the video size combobox to change the width and height "
                                "of the video output.");
  const QCommandLineOption position("position", "Play bar position.", "n", "3300");
  const QCommandLineOption time("time", "Play time shown.", "text", "00:04:12");
  const QCommandLineOption zoom("zoom", "Save only this part, enlarged: x,y,w,h,factor.", "part");
  parser.addOptions(
      {dvd, empty, skin_file, screenshot, hover, press, profile, hint, position, time, zoom});
  parser.process(app);
  const bool title_mode = parser.isSet(dvd);

  QWidget window;
  window.setWindowTitle(title_mode ? "framepress-dvd" : "framepress");
  skin::TSkin skin(&window);
  try {
    skin.LoadSkin(parser.value(skin_file));
    skin.ApplySkin(&window);
    skin.ApplyForm(&window, kForm);
  } catch (const skin::TSkinError& error) {
    std::fprintf(stderr, "skin_preview: %s\n", error.what());
    return 1;
  }
  window.setStyleSheet(skin.StyleSheet());

  for (const char* name : kFileOnly) Show(skin, &window, name, !title_mode);
  for (const char* name : kTitleOnly) Show(skin, &window, name, title_mode);
  SetText(skin, &window, "profilestext", parser.value(profile));
  SetText(skin, &window, "hint", parser.value(hint));
  SetText(skin, &window, "play_time", parser.value(time));
  if (skin::ISkinObject* bar = Find(skin, &window, "play_bar"); bar && bar->QuerySlider())
    bar->QuerySlider()->SetPosition(parser.value(position).toInt());

  if (!parser.isSet(empty)) AddSourceList(&window, title_mode);
  if (title_mode) {
    List(&window, layout::kAudioList, {"English AC3 6ch 48kHz (0x80)"});
    List(&window, layout::kSubtitleList, {"No Subtitle", "English (0x20)"});
  }
  PlaceOutput(skin, &window, title_mode ? layout::kOutputTitleMode : layout::kOutputFileMode);
  List(&window, layout::kSizeList, {"640*480", "720*576", "The original width and height"});
  List(&window, layout::kVideoRateList, {"1200 kbps", "The Original Video Quliay"});
  List(&window, layout::kAudioRateList, {"128 kbps", "The Original Audio Quliay"});
  List(&window, layout::kChannelList, {"2 channels Stereo", "1 channel Mono"});

  auto* icon = new QLabel(&window);  // the picker's category icon, drawn by the program
  icon->setGeometry(layout::kPickerIcon);
  icon->setStyleSheet("background: #5b8def; border-radius: 6px;");

  auto* preview = new QFrame(&window);
  preview->setGeometry(layout::kPreview);
  preview->setAutoFillBackground(true);
  QPalette dark = preview->palette();
  dark.setColor(QPalette::Window, Qt::black);
  preview->setPalette(dark);

  window.show();
  QApplication::processEvents();
  if (parser.isSet(hover)) Point(skin, &window, parser.value(hover), false);
  if (parser.isSet(press)) Point(skin, &window, parser.value(press), true);

  ReportFit(skin, &window);
  if (parser.isSet(screenshot)) {
    QApplication::processEvents();
    const QString file = parser.value(screenshot);
    QPixmap shot = window.grab();
    if (parser.isSet(zoom)) {
      const QStringList n = parser.value(zoom).split(',');
      if (n.size() == 5) {
        const QRect part(n[0].toInt(), n[1].toInt(), n[2].toInt(), n[3].toInt());
        shot = shot.copy(part).scaled(part.size() * n[4].toInt());
      }
    }
    if (!shot.save(file)) {
      std::fprintf(stderr, "skin_preview: cannot save %s\n", qPrintable(file));
      return 1;
    }
    return 0;
  }
  return app.exec();
}
