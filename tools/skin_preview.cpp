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
#include <QCommandLineParser>
#include <QLabel>
#include <QMouseEvent>
#include <cstdio>

#include "skin/skin.h"
#include "skin/skin_object.h"
#include "skin/skin_paint.h"
#include "stand_ins.h"
#include "ui/main_layout.h"

namespace {

namespace layout = fp::layout;
using namespace stand_ins;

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
  if (!ApplyMainSkin(skin, &window, parser.value(skin_file), "skin_preview")) return 1;

  ShowEdition(skin, &window, title_mode);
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

  AddPreview(&window);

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
