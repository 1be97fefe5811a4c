// The keyboard: shortcuts that run the commands through the same routing
// and guards as clicks, the order Tab follows over the skin's objects and
// the window's controls, and what the skin tells assistive technology.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QTreeView>

#include "app/fm_main.h"
#include "ui/object_descriptions.h"

namespace fp {

namespace {

// Tells whether the Esc press being handled found a list or menu open.
class TEscapeWatch : public QObject {
 public:
  using QObject::QObject;
  bool ClosedSomething() const { return popup_open_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const bool offer = event->type() == QEvent::ShortcutOverride;
    if ((offer || event->type() == QEvent::KeyRelease) &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
      // One press is offered to several objects; the first offer counts,
      // until the key is let go.
      if (offer && !pressed_) popup_open_ = QApplication::activePopupWidget() != nullptr;
      pressed_ = offer;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  bool pressed_ = false;
  bool popup_open_ = false;
};

}  // namespace

void TFmMain::CreateShortcuts() {
  auto add = [this](std::initializer_list<QKeySequence> keys, std::function<void()> run,
                    QWidget* on = nullptr) {
    auto* action = new QAction(this);
    action->setShortcuts(QList<QKeySequence>(keys));
    action->setShortcutContext(on ? Qt::WidgetShortcut : Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, std::move(run));
    (on ? on : this)->addAction(action);
  };
  auto command = [this](const char* file_mode, const char* title_mode) {
    return [this, file_mode, title_mode] {
      RunCommand(QString::fromLatin1(state.FileMode() ? file_mode : title_mode));
    };
  };
  add({QKeySequence(Qt::CTRL | Qt::Key_O)}, command("openfiles", "dvdopen"));
  add({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O)}, command("openfolder", "ifoopen"));
  add({QKeySequence(Qt::Key_Delete)}, command("remove", "remove"));
  add({QKeySequence(Qt::CTRL | Qt::Key_Delete), QKeySequence(Qt::SHIFT | Qt::Key_Delete)},
      command("clear", "clear"));
  add({QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)},
      command("converter", "converter"));
  // Esc closes what is open (a drop-down list, a menu) and nothing more;
  // with nothing open it stops the queue. An open list closes itself as the
  // press is offered to it, before the window's shortcut is tried: so the
  // press is remembered as one that found something open.
  auto* escape = new TEscapeWatch(this);
  QCoreApplication::instance()->installEventFilter(escape);
  add({QKeySequence(Qt::Key_Escape)},
      [escape, stop = command("stopconverter", "stopconverter")] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
          popup->close();
          return;
        }
        if (!escape->ClosedSomething()) stop();
      });
  add({QKeySequence(Qt::CTRL | Qt::Key_Comma)}, command("settings", "settings"));
  add({QKeySequence(Qt::ALT | Qt::Key_F)}, command("file", "dvdfile"));
  add({QKeySequence(Qt::ALT | Qt::Key_S)}, command("settings", "settings"));
  add({QKeySequence(Qt::ALT | Qt::Key_H)}, command("help", "help"));
  // The help menu's own "Help" item.
  add({QKeySequence(Qt::Key_F1)}, [this] {
    if (!pop_help->actions().isEmpty()) pop_help->actions().front()->trigger();
  });
  add({QKeySequence(Qt::CTRL | Qt::Key_Q)}, [this] { close(); });
  // Space in the list plays its row, or pauses and goes on while it plays.
  add(
      {QKeySequence(Qt::Key_Space)},
      [this] { RunCommand(QString::fromLatin1(state.playing ? "pause" : "play")); }, lv);
  // Return in the list opens the row's log, as a double click does.
  add(
      {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)},
      [this] {
        if (lv->currentIndex().isValid()) lvDblClick(lv->currentIndex().row());
      },
      lv);
  ShowMenuKeys();
}

// The menus show the keys of their items; the keys themselves belong to the
// window, so these work only while a menu is open.
void TFmMain::ShowMenuKeys() {
  const struct {
    const char* item;
    QKeySequence keys;
  } shown[] = {
      {"Add Files", QKeySequence(Qt::CTRL | Qt::Key_O)},
      {"Add Folder", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O)},
      {"Add DVD", QKeySequence(Qt::CTRL | Qt::Key_O)},
      {"Add IFO", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O)},
      {"Remove", QKeySequence(Qt::Key_Delete)},
      {"Clear", QKeySequence(Qt::CTRL | Qt::Key_Delete)},
      {"Convert", QKeySequence(Qt::CTRL | Qt::Key_Return)},
      {"Stop", QKeySequence(Qt::Key_Escape)},
      {"Exit", QKeySequence(Qt::CTRL | Qt::Key_Q)},
      {"Help", QKeySequence(Qt::Key_F1)},
  };
  for (QMenu* menu : {pop_file, pop_dvd, pop_help})
    for (QAction* action : menu->actions())
      for (const auto& each : shown)
        if (action->text() == QLatin1String(each.item)) {
          action->setShortcut(each.keys);
          action->setShortcutContext(Qt::WidgetShortcut);
        }
}

std::vector<TFmMain::TTabStop> TFmMain::TabStops() const {
  auto object = [](const char* name) { return TTabStop{QString::fromLatin1(name), nullptr}; };
  auto control = [](QWidget* widget) { return TTabStop{QString(), widget}; };
  // Reading order: the menu row, the tool row, the list and the output row
  // below it, then the right-hand column from the profile down to Convert.
  return {
      object("file"),           object("dvdfile"),        object("settings"),   object("help"),
      object("openfiles"),      object("dvdopen"),        object("openfolder"), object("ifoopen"),
      object("remove"),         object("clear"),          object("chapter"),    object("cutter"),
      control(cb_audio),        control(cb_subtitle),     control(lv),          control(ed_output),
      object("browse"),         object("open"),           object("profiles"),   control(cb_size),
      control(cb_videobitrate), control(cb_audiobitrate), control(cb_channel),  object("play_bar"),
      object("play"),           object("pause"),          object("stopplay"),   object("converter"),
      object("stopconverter")};
}

int TFmMain::CurrentTabStop(const std::vector<TTabStop>& stops) const {
  QWidget* focus = focusWidget();
  if (!focus) return -1;
  const skin::ISkinObject* object = focus == Skin1 ? Skin1->FocusedObject() : nullptr;
  for (int i = 0; i < static_cast<int>(stops.size()); ++i) {
    const TTabStop& stop = stops[i];
    if (stop.widget && (stop.widget == focus || stop.widget->isAncestorOf(focus))) return i;
    if (object && stop.widget == nullptr && object->GetName() == stop.object) return i;
  }
  return -1;
}

bool TFmMain::FocusTabStop(const TTabStop& stop, Qt::FocusReason reason) {
  if (stop.widget) {
    QWidget* widget = stop.widget;
    if (!widget->isVisibleTo(this) || !widget->isEnabled() ||
        !(widget->focusPolicy() & Qt::TabFocus))
      return false;
    widget->setFocus(reason);
    return true;
  }
  skin::ISkinObject* object = SkinObject(stop.object);
  if (!object || !Skin1->CanFocus(object)) return false;
  Skin1->FocusObject(object, reason);
  return true;
}

skin::ISkinObject* TFmMain::SkinObject(const QString& name) const {
  if (skin_failed_) return nullptr;
  skin::ISkinObject* root = Skin1->GetWindowObject(const_cast<TFmMain*>(this));
  return root ? root->FindObject(name) : nullptr;
}

// Tab and Shift+Tab go round the stops that can take the focus now; from a
// control outside them (the picker) they start at an end.
bool TFmMain::focusNextPrevChild(bool next) {
  const std::vector<TTabStop> stops = TabStops();
  const int count = static_cast<int>(stops.size());
  const int at = CurrentTabStop(stops);
  const Qt::FocusReason reason = next ? Qt::TabFocusReason : Qt::BacktabFocusReason;
  for (int step = 1; step <= count; ++step) {
    const int i = at < 0 ? (next ? step - 1 : count - step)
                         : ((at + (next ? step : -step)) % count + count) % count;
    if (FocusTabStop(stops[i], reason)) return true;
  }
  return QWidget::focusNextPrevChild(next);
}

void TFmMain::DescribeSkin() {
  // Controls are named by the label beside them, not by their value.
  const struct {
    QWidget* control;
    const char* name;
    const char* description;
  } named[] = {
      {cb_audio, "Audio", "The sound track of the selected row"},
      {cb_subtitle, "Subtitle", "The subtitles burnt into the selected row"},
      {cb_angle, "Angle", "The angle of the item's angle block"},
      {cb_size, "Video size", "Width and height of the converted video"},
      {cb_videobitrate, "Video quality", "The video bitrate of the converted file"},
      {cb_audiobitrate, "Audio quality", "The audio bitrate of the converted file"},
      {cb_channel, "Channels", "Mono or stereo sound"},
      {lv, "Files to convert",
       "Checked rows are converted; Space plays the row, Return opens its log"},
      {ed_output, "Output folder", "Converted files go to this folder"},
      {pl_play, "Preview", "The selected row plays here"},
      {ProgressBar1, "Conversion progress", "How far the list has come"},
  };
  for (const auto& each : named) {
    each.control->setAccessibleName(QString::fromLatin1(each.name));
    each.control->setAccessibleDescription(QString::fromLatin1(each.description));
  }
  for (const TObjectDescription& each : ObjectDescriptions())
    Skin1->Describe(QString::fromLatin1(each.object), QString::fromLatin1(each.name),
                    QString::fromLatin1(each.tip));
  // The view switch and the pause button stand for a state that is on or off.
  Skin1->SetCheckedTest([this](const QString& name) -> std::optional<bool> {
    if (name == QLatin1String("chapter")) return !state.title_view;
    if (name == QLatin1String("pause")) return state.paused;
    return std::nullopt;
  });
}

// The first command a person reaches for: adding sources.
void TFmMain::FocusFirstCommand() {
  for (const char* name : {"openfiles", "dvdopen"})
    if (skin::ISkinObject* object = SkinObject(QString::fromLatin1(name));
        object && Skin1->CanFocus(object)) {
      Skin1->FocusObject(object, Qt::OtherFocusReason);
      return;
    }
}

}  // namespace fp
