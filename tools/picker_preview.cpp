// Shows the main window's skin with the profile picker open over it, so the
// picker's bitmaps can be judged together with the skin.
//
//   picker_preview [--exe NAME] [--profile N] [--point N] [--category K]
//                  [--next] [--screenshot FILE.png]
//
// --exe is the executable's name the picker sees (edition keywords);
// --profile the applied profile it opens on; --point puts the pointer on an
// entry, --category on a category image; --next clicks the next-page image
// of the panel on show.
#include <QApplication>
#include <QCommandLineParser>
#include <QFrame>
#include <QMouseEvent>
#include <cstdio>

#include "profiles/picker.h"
#include "profiles/profile_table.h"
#include "skin/skin.h"
#include "stand_ins.h"
#include "ui/main_layout.h"

namespace {

namespace layout = fp::layout;
using namespace stand_ins;

// Sends a synthetic mouse event to the centre of target, synchronously and without the window
// system, so it takes effect before the event loop runs. The button that triggers the event is
// LeftButton for a press or release and none for a move; the held buttons are LeftButton only for
// a press, because after a release none is held.
void Send(QWidget* target, QEvent::Type type) {
  const QPointF at(target->width() / 2.0, target->height() / 2.0);
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, at, target->mapToGlobal(at), button,
                    type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                    Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addHelpOption();
  // With no options, the picker sees "framepress" as the executable name and opens on profile 103.
  const QCommandLineOption exe("exe", "Executable name the picker sees.", "name", "framepress");
  const QCommandLineOption profile("profile", "Applied profile to open on.", "n", "103");
  const QCommandLineOption point("point", "Entry under the pointer.", "n");
  const QCommandLineOption category("category", "Category under the pointer.", "k");
  const QCommandLineOption next("next", "Click the next-page image of the panel shown.");
  const QCommandLineOption screenshot("screenshot", "Save the window as an image and quit.",
                                      "file");
  parser.addOptions({exe, profile, point, category, next, screenshot});
  parser.process(app);

  QWidget window;
  window.setWindowTitle("framepress");
  window.resize(layout::kClientWidth, layout::kClientHeight);
  skin::TSkin skin(&window);
  if (!ApplyMainSkin(skin, &window, FP_BIN_DIR "/skn.skn", "picker_preview")) return 1;
  ShowEdition(skin, &window, false);
  AddSourceList(&window, false);
  PlaceOutput(skin, &window, layout::kOutputFileMode);
  List(&window, layout::kSizeList, {"640x480", "The original width and height"});
  List(&window, layout::kVideoRateList, {"Normal"});
  List(&window, layout::kAudioRateList, {"Normal"});
  List(&window, layout::kChannelList, {"Stereo"});
  QFrame* preview = AddPreview(&window);

  // A value that is not a number reads as 0.
  int applied = parser.value(profile).toInt();
  int selected = applied;
  int selected_category = 1;
  bool video_page = true, audio_page = true;
  const int offset = layout::kSubPanelOffset;
  // The host holds pointers to the locals above. They are declared before the picker and so
  // outlive it.
  fp::TPickerHost host;
  host.selected_profile = &selected;
  host.selected_category = &selected_category;
  host.applied_profile = &applied;
  host.video_page = &video_page;
  host.audio_page = &audio_page;
  host.sub_panel_offset = &offset;
  // The picker is always told that no conversion is running.
  host.converting = [] { return false; };
  // Applying a profile also selects it, so both values stay equal after a choice.
  host.apply_profile = [&](int n) { applied = selected = n; };
  host.show_preview = [preview](bool visible) { preview->setVisible(visible); };
  host.warn = [](const std::string& text) { std::fprintf(stderr, "warning: %s\n", text.c_str()); };
  host.error = [](const std::string& text) { std::fprintf(stderr, "error: %s\n", text.c_str()); };
  fp::TProfilePicker picker(&window, host, FP_BIN_DIR "/images", parser.value(exe).toStdString());
  picker.LoadEntryImages();
  picker.SetCategoryIcon();
  // The profile text is set only when the applied number has a display name.
  if (const char* name = fp::ProfileDisplayName(applied))
    SetText(skin, &window, "profilestext", QString::fromUtf8(name));

  // The window is shown and its pending events are handled before the picker opens over it.
  window.show();
  QApplication::processEvents();
  picker.Open(applied);
  // Hovering the category comes first, then --next, then --point, so --point looks at the entry on
  // the page that --next turned to.
  if (parser.isSet(category))
    if (QWidget* image = picker.Category(parser.value(category).toInt()))
      Send(image, QEvent::MouseMove);
  if (parser.isSet(next)) {
    // The video panel is tried first, then the audio one, and only the first visible panel has its
    // next-page image clicked.
    for (const char* name : {"pl_video1", "pl_audio1"}) {
      QWidget* page = picker.Panel(name);
      if (!page || !page->isVisible()) continue;
      // A press followed by a release at the same centre, so it counts as a whole click.
      Send(picker.PageSwitch(name), QEvent::MouseButtonPress);
      Send(picker.PageSwitch(name), QEvent::MouseButtonRelease);
      break;
    }
  }
  if (parser.isSet(point))
    if (QWidget* entry = picker.Entry(parser.value(point).toInt())) Send(entry, QEvent::MouseMove);

  // Handles the events the simulated pointer produced, so that hover and page changes are painted
  // before the grab.
  if (parser.isSet(screenshot)) {
    QApplication::processEvents();
    const QString file = parser.value(screenshot);
    if (!window.grab().save(file)) {
      std::fprintf(stderr, "picker_preview: cannot save %s\n", qPrintable(file));
      return 1;
    }
    return 0;
  }
  // Without --screenshot the window stays open for interactive use.
  return app.exec();
}
