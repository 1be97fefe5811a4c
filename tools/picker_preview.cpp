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
#include <QComboBox>
#include <QCommandLineParser>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTreeWidget>
#include <cstdio>

#include "profiles/picker.h"
#include "profiles/profile_table.h"
#include "skin/skin.h"
#include "ui/main_layout.h"

namespace {

namespace layout = fp::layout;

constexpr const char* kForm = "qelvudoraradudavo";
constexpr int kSubPanelOffset = 220;

void SetText(skin::TSkin& skin, QWidget* window, const char* name, const QString& text) {
  skin::ISkinObject* object = skin.GetWindowObject(window)->FindObject(QString::fromLatin1(name));
  if (object && object->QueryText()) object->QueryText()->SetText(text);
}

QComboBox* List(QWidget* window, const QRect& place, const QStringList& items) {
  auto* list = new QComboBox(window);
  list->setGeometry(place);
  list->addItems(items);
  return list;
}

void AddSourceList(QWidget* window) {
  auto* list = new QTreeWidget(window);
  list->setGeometry(layout::kListFileMode);
  list->setHeaderLabels({"File Name", "Size", "Time", "Status", "Output Size"});
  list->setRootIsDecorated(false);
  const int widths[] = {170, 86, 72, 70, 90};
  for (int i = 0; i < 5; ++i) list->setColumnWidth(i, widths[i]);
  new QTreeWidgetItem(list, {"holiday_2019.mp4", "1280*720", "00:12:41", "Status", "98.4 MB"});
  new QTreeWidgetItem(list, {"interview take 3.mov", "1920*1080", "00:04:02", "Status", "31.2 MB"});
}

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
  try {
    skin.LoadSkin(FP_BIN_DIR "/skn.skn");
    skin.ApplySkin(&window);
    skin.ApplyForm(&window, kForm);
  } catch (const skin::TSkinError& error) {
    std::fprintf(stderr, "picker_preview: %s\n", error.what());
    return 1;
  }
  window.setStyleSheet(skin.StyleSheet());
  for (const char* name :
       {"dvdopen", "ifoopen", "dvdfile", "chapter", "cutter", "audio", "subtitle"})
    if (skin::ISkinObject* object =
            skin.GetWindowObject(&window)->FindObject(QString::fromLatin1(name)))
      object->SetVisible(false);
  AddSourceList(&window);
  auto* output = new QLineEdit(QStringLiteral("/home/ada/Videos/"), &window);
  output->setGeometry(layout::kOutputFileMode);
  List(&window, layout::kSizeList, {"640x480", "The original width and height"});
  List(&window, layout::kVideoRateList, {"Normal"});
  List(&window, layout::kAudioRateList, {"Normal"});
  List(&window, layout::kChannelList, {"Stereo"});
  auto* preview = new QFrame(&window);
  preview->setGeometry(layout::kPreview);
  preview->setAutoFillBackground(true);
  QPalette dark = preview->palette();
  dark.setColor(QPalette::Window, Qt::black);
  preview->setPalette(dark);

  int applied = parser.value(profile).toInt();
  int selected = applied;
  int selected_category = 1;
  bool video_page = true, audio_page = true;
  const int offset = kSubPanelOffset;
  fp::TPickerHost host;
  host.selected_profile = &selected;
  host.selected_category = &selected_category;
  host.applied_profile = &applied;
  host.video_page = &video_page;
  host.audio_page = &audio_page;
  host.sub_panel_offset = &offset;
  host.converting = [] { return false; };
  host.apply_profile = [&](int n) { applied = selected = n; };
  host.show_preview = [preview](bool visible) { preview->setVisible(visible); };
  host.warn = [](const std::string& text) { std::fprintf(stderr, "warning: %s\n", text.c_str()); };
  host.error = [](const std::string& text) { std::fprintf(stderr, "error: %s\n", text.c_str()); };
  fp::TProfilePicker picker(&window, host, FP_BIN_DIR "/images", parser.value(exe).toStdString());
  picker.LoadEntryImages();
  picker.SetCategoryIcon();
  if (const char* name = fp::ProfileDisplayName(applied))
    SetText(skin, &window, "profilestext", QString::fromUtf8(name));

  window.show();
  QApplication::processEvents();
  picker.Open(applied);
  if (parser.isSet(category))
    if (QWidget* image = picker.Category(parser.value(category).toInt()))
      Send(image, QEvent::MouseMove);
  if (parser.isSet(next)) {
    for (const char* name : {"pl_video1", "pl_audio1"}) {
      QWidget* page = picker.Panel(name);
      if (!page || !page->isVisible()) continue;
      Send(picker.PageSwitch(name), QEvent::MouseButtonPress);
      Send(picker.PageSwitch(name), QEvent::MouseButtonRelease);
      break;
    }
  }
  if (parser.isSet(point))
    if (QWidget* entry = picker.Entry(parser.value(point).toInt())) Send(entry, QEvent::MouseMove);

  if (parser.isSet(screenshot)) {
    QApplication::processEvents();
    const QString file = parser.value(screenshot);
    if (!window.grab().save(file)) {
      std::fprintf(stderr, "picker_preview: cannot save %s\n", qPrintable(file));
      return 1;
    }
    return 0;
  }
  return app.exec();
}
