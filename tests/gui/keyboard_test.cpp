// The main window without a mouse: each shortcut runs its command through the
// same routing and guards as a click, Tab goes round the skin's objects and
// the controls in reading order, the focused object is ringed, and assistive
// technology sees every command object with a role, a name and its action.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QTreeView>
#include <map>
#include <set>

#include "main_window_support.h"
#include "ui/fm_dir.h"
#include "ui/fm_set.h"
#include "ui/log_window.h"
#include "ui/web_pages.h"

namespace fp {
namespace {

using testing::TRecordingMain;

// Fixture for the window tests; both fakes are members, so they outlive every window a test makes
// and record what each window asks of dialogs and the shell.
class KeyboardTest : public ::testing::Test {
 protected:
  // Builds a window over the fixture's fakes, shows it and waits until it is active, since the
  // shortcuts and Tab need the active window. "framepress-dvd" gives the DVD edition the tests
  // compare against. Whatever construction and showing recorded is cleared, so a test sees only
  // the operations its own keys cause.
  std::unique_ptr<TRecordingMain> Make(const std::string& exe_name = "framepress") {
    auto window = std::make_unique<TRecordingMain>(dialogs_, shell_, exe_name);
    window->show();
    window->activateWindow();
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions that
    // return void.
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    window->operations.clear();
    return window;
  }

  // The texts the fake dialogs have shown; tests clear dialogs_.calls to start a new count.
  std::vector<std::string> Messages() const { return dialogs_.Texts(); }

  // The stop that has the focus: a skin object's name, or a control's.
  static QString FocusName(TRecordingMain& window) {
    // The focus is read application-wide. When the skin widget holds it, the name of the skin's
    // focused object is given, or "skin" if no object is focused.
    QWidget* focus = QApplication::focusWidget();
    if (focus == window.Skin1)
      return window.Skin1->FocusedObject() ? window.Skin1->FocusedObject()->GetName() : "skin";
    // Any widget not in this table comes back as "other", so a Tab that lands on an unexpected
    // widget shows up by that name in a failed comparison.
    const std::map<QWidget*, QString> controls = {{window.lv, "lv"},
                                                  {window.cb_audio, "cb_audio"},
                                                  {window.cb_subtitle, "cb_subtitle"},
                                                  {window.cb_size, "cb_size"},
                                                  {window.cb_videobitrate, "cb_videobitrate"},
                                                  {window.cb_audiobitrate, "cb_audiobitrate"},
                                                  {window.cb_channel, "cb_channel"},
                                                  {window.ed_output, "ed_output"}};
    const auto it = controls.find(focus);
    return it == controls.end() ? QString("other") : it->second;
  }

  // Shared by every window a test makes; a test that makes several windows clears the recorded
  // calls between them.
  FakeDialogs dialogs_;
  FakeShell shell_;
};

// Closes the modal window a command opens, once it is up; gives up after a
// while, so that a modal window of a later test is left alone.
void CloseModalWhenShown(int tries = 200) {
  // A zero timer runs on the next turn of the event loop, which is the modal window's own loop
  // once it is open. Each try that finds no modal window schedules one more, so after 200 empty
  // turns it stops.
  QTimer::singleShot(0, [tries] {
    if (QWidget* modal = QApplication::activeModalWidget())
      modal->close();
    else if (tries > 0)
      CloseModalWhenShown(tries - 1);
  });
}

// A popup or a modal window takes the activation; shortcuts need it back.
void Activate(QWidget* window) {
  // qWaitFor polls until its default timeout. A failed ASSERT here returns only from this helper,
  // and the calling test goes on.
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }));
}

// Table driven: each case gives the edition, the keys, the play and convert flags, and the guard
// messages and router operations the keys must cause.
TEST_F(KeyboardTest, ShortcutsRunTheirCommandsThroughTheRouter) {
  struct TCase {
    const char* exe;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool playing, converting;
    std::vector<std::string> messages;
    std::vector<std::string> operations;
  };
  const std::string play = "Please first stop play!", convert = "Please first stop convert!";
  const auto ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier, none = Qt::NoModifier;
  // Where both flags are set the table pins which guard speaks, per command: Ctrl+Return expects
  // the play message, while Ctrl+Shift+O in the DVD edition expects the convert one. Ctrl+Delete
  // and Shift+Delete both clear, and keypad Enter, which carries KeypadModifier, starts the queue
  // as Return does.
  const TCase cases[] = {
      {"framepress", Qt::Key_O, ctrl, false, false, {}, {"AddFiles"}},
      {"framepress", Qt::Key_O, ctrl, false, true, {convert}, {}},
      {"framepress-dvd", Qt::Key_O, ctrl, false, false, {}, {"AddDvd"}},
      {"framepress-dvd", Qt::Key_O, ctrl, true, false, {play}, {}},
      {"framepress", Qt::Key_O, ctrl | shift, false, false, {}, {"AddFolder"}},
      {"framepress-dvd", Qt::Key_O, ctrl | shift, false, false, {}, {"AddIfo"}},
      {"framepress-dvd", Qt::Key_O, ctrl | shift, true, true, {convert}, {}},
      {"framepress", Qt::Key_Delete, none, false, false, {}, {"RemoveItems"}},
      {"framepress", Qt::Key_Delete, none, true, false, {play}, {}},
      {"framepress", Qt::Key_Delete, ctrl, false, false, {}, {"ClearItems"}},
      {"framepress", Qt::Key_Delete, shift, false, false, {}, {"ClearItems"}},
      {"framepress", Qt::Key_Delete, shift, false, true, {convert}, {}},
      {"framepress", Qt::Key_Return, ctrl, false, false, {}, {"StartQueue"}},
      {"framepress", Qt::Key_Enter, ctrl | Qt::KeypadModifier, false, false, {}, {"StartQueue"}},
      {"framepress", Qt::Key_Return, ctrl, true, true, {play}, {}},
      {"framepress", Qt::Key_Return, ctrl, false, true, {convert}, {}},
      // Stop asks nothing: the queue's own stop does nothing when idle.
      {"framepress", Qt::Key_Escape, none, false, false, {}, {"StopQueue"}},
      {"framepress", Qt::Key_Escape, none, true, true, {}, {"StopQueue"}},
  };
  for (const TCase& c : cases) {
    // A new window for each case, so no state is carried over from the case before. The dialogs
    // are shared, so their calls are cleared.
    auto window = Make(c.exe);
    dialogs_.calls.clear();
    window->state.playing = c.playing;
    window->state.converting = c.converting;
    // The key goes to the window itself, as a shortcut with no particular control targeted.
    QTest::keyClick(window.get(), c.key, c.modifiers);
    // Labels failures, e.g. "framepress-dvd Ctrl+Shift+O".
    const std::string what =
        std::string(c.exe) + " " +
        QKeySequence(QKeyCombination(c.modifiers, c.key)).toString().toStdString();
    EXPECT_EQ(Messages(), c.messages) << what;
    EXPECT_EQ(window->operations, c.operations) << what;
    // The flags are cleared again before the window is destroyed at the end of the iteration.
    window->state.playing = window->state.converting = false;
  }
}

// Space on the list depends on the state: idle it plays, while playing it pauses, and while
// converting it is refused with the convert message and records no operation.
TEST_F(KeyboardTest, SpacePlaysFromTheListAndPressesAFocusedButton) {
  auto window = Make();
  window->lv->show();
  window->lv->setFocus();
  QTest::keyClick(window->lv, Qt::Key_Space);
  // The state is set directly; a blocked Space shows up only as a message, with nothing added to
  // operations.
  window->state.playing = true;
  QTest::keyClick(window->lv, Qt::Key_Space);
  window->state.playing = false;
  window->state.converting = true;
  QTest::keyClick(window->lv, Qt::Key_Space);
  EXPECT_EQ(window->operations, (std::vector<std::string>{"PlayPreview", "PausePlay"}));
  EXPECT_EQ(Messages(), std::vector<std::string>{"Please first stop convert!"});

  // Return opens the current row's log, as a double click does.
  TQueueItem row;
  // One queue row with a log, so that the log window has known text to show.
  row.shown = "clip.mp4";
  row.log = "frame=1 fps=25";
  window->queue.Append(row);
  // Makes the new last row, at index Count() - 1, the current index, which is the row Return acts
  // on.
  window->lv->setCurrentIndex(window->model->index(window->queue.Count() - 1, 0));
  QTest::keyClick(window->lv, Qt::Key_Return);
  ASSERT_NE(window->LogWindow(), nullptr);
  EXPECT_TRUE(window->LogWindow()->isVisible());
  EXPECT_EQ(window->LogWindow()->Log(), "frame=1 fps=25");
  window->LogWindow()->close();

  // On a skin button, Space and Return press it as a click does.
  window->state.converting = false;
  window->operations.clear();
  // Looks the object up by its skin name; FocusObject moves the skin's own focus to it.
  skin::ISkinObject* remove = window->Skin1->GetWindowObject(window.get())->FindObject("remove");
  window->Skin1->FocusObject(remove);
  // Converting was cleared above and playing is false, so neither guard stops the two presses, and
  // each records RemoveItems.
  QTest::keyClick(window->Skin1, Qt::Key_Space);
  QTest::keyClick(window->Skin1, Qt::Key_Return);
  EXPECT_EQ(window->operations, (std::vector<std::string>{"RemoveItems", "RemoveItems"}));
}

// Alt+F opens the file menu and Alt+H the help menu; a popup takes the activation, hence Activate
// after hiding each one.
TEST_F(KeyboardTest, MenusHelpSettingsAndExitHaveKeys) {
  auto window = Make();
  QTest::keyClick(window.get(), Qt::Key_F, Qt::AltModifier);
  EXPECT_TRUE(window->pop_file->isVisible());
  window->pop_file->hide();
  Activate(window.get());
  QTest::keyClick(window.get(), Qt::Key_H, Qt::AltModifier);
  EXPECT_TRUE(window->pop_help->isVisible());
  window->pop_help->hide();
  Activate(window.get());

  // F1 asks the shell to open the home page. The fake reports success until page_opens is set to
  // false.
  QTest::keyClick(window.get(), Qt::Key_F1);
  EXPECT_EQ(shell_.calls, std::vector<std::string>{std::string("OpenPage:") + kHomePage});
  EXPECT_TRUE(Messages().empty());
  // A desktop without a browser: F1 tells so instead of doing nothing.
  shell_.page_opens = false;
  // The message must equal NoBrowserText and also hold this fixed wording, so the wording is
  // pinned apart from that helper.
  QTest::keyClick(window.get(), Qt::Key_F1);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], NoBrowserText(kHomePage));
  EXPECT_NE(Messages()[0].find("No web browser could be opened for https://"), std::string::npos);
  // Restores the fake and clears the records, so the settings checks below start from nothing.
  shell_.page_opens = true;
  shell_.calls.clear();
  dialogs_.calls.clear();

  // Ctrl+Comma and Alt+S must both open the settings window.
  for (const QKeySequence& keys :
       {QKeySequence(Qt::CTRL | Qt::Key_Comma), QKeySequence(Qt::ALT | Qt::Key_S)}) {
    bool shown = false;
    // Scheduled before the key, this timer fires inside the settings window's modal loop, records
    // whether that window is the active modal, and arranges its closing. If nothing opens, the
    // timer fires later with no modal window, and shown stays false.
    QTimer::singleShot(0, [&] {
      shown = QApplication::activeModalWidget() == static_cast<QWidget*>(&window->FmSet());
      CloseModalWhenShown();
    });
    QTest::keySequence(window.get(), keys);
    EXPECT_TRUE(shown) << keys.toString().toStdString();
    Activate(window.get());
  }

  // Exit passes the close checks.
  dialogs_.calls.clear();
  // While playing, Ctrl+Q goes through the close checks: the play message appears and the window
  // stays visible. With the flags cleared it closes.
  window->state.playing = true;
  QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(Messages(), std::vector<std::string>{"Please first stop play!"});
  window->state.playing = false;
  QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
  EXPECT_FALSE(window->isVisible());

  // In the DVD edition Alt+F opens pop_dvd rather than the file menu.
  auto dvd = Make("framepress-dvd");
  QTest::keyClick(dvd.get(), Qt::Key_F, Qt::AltModifier);
  EXPECT_TRUE(dvd->pop_dvd->isVisible());
  dvd->pop_dvd->hide();
}

// Collects each item's text and its key text across the three menus. An item text that appears in
// two menus keeps the key of the last menu read. toString gives the portable form, e.g.
// "Ctrl+Return".
TEST_F(KeyboardTest, MenusShowTheKeysOfTheirItems) {
  auto window = Make();
  std::map<QString, QString> keys;
  for (QMenu* menu : {window->pop_file, window->pop_dvd, window->pop_help})
    for (QAction* action : menu->actions())
      if (!action->isSeparator()) keys[action->text()] = action->shortcut().toString();
  EXPECT_EQ(keys["Add Files"], "Ctrl+O");
  EXPECT_EQ(keys["Add IFO"], "Ctrl+Shift+O");
  EXPECT_EQ(keys["Convert"], "Ctrl+Return");
  EXPECT_EQ(keys["Exit"], "Ctrl+Q");
  EXPECT_EQ(keys["Help"], "F1");
  EXPECT_EQ(keys["Select All"], "");
}

// The expected stops in reading order for each edition. The file edition has the list ("lv"); the
// DVD edition has chapter and cutter, and its list is hidden, so the list is not a stop.
TEST_F(KeyboardTest, TabGoesRoundInReadingOrder) {
  const std::vector<QString> file_edition = {"file",
                                             "settings",
                                             "help",
                                             "openfiles",
                                             "openfolder",
                                             "remove",
                                             "clear",
                                             "cb_audio",
                                             "cb_subtitle",
                                             "lv",
                                             "ed_output",
                                             "browse",
                                             "open",
                                             "profiles",
                                             "cb_size",
                                             "cb_videobitrate",
                                             "cb_audiobitrate",
                                             "cb_channel",
                                             "play_bar",
                                             "play",
                                             "pause",
                                             "stopplay",
                                             "converter",
                                             "stopconverter"};
  const std::vector<QString> dvd_edition = {
      "dvdfile",      "settings", "help",     "dvdopen",  "ifoopen",         "remove",
      "clear",        "chapter",  "cutter",   "cb_audio", "cb_subtitle",     "ed_output",
      "browse",       "open",     "profiles", "cb_size",  "cb_videobitrate", "cb_audiobitrate",
      "cb_channel",   "play_bar", "play",     "pause",    "stopplay",        "converter",
      "stopconverter"};
  // The third value sets the list's visibility before Tab is pressed.
  for (const auto& [exe, order, list_shown] : {std::tuple{"framepress", file_edition, true},
                                               std::tuple{"framepress-dvd", dvd_edition, false}}) {
    auto window = Make(exe);
    window->lv->setVisible(list_shown);
    // The window opens on adding sources.
    EXPECT_EQ(FocusName(*window), order[3]) << exe;
    std::vector<QString> forward, backward;
    // Starts the round at the first stop, so that the window's opening focus does not offset it.
    window->Skin1->FocusObject(window->Skin1->GetWindowObject(window.get())->FindObject(order[0]));
    // Records each stop and then Tabs from the focused widget. After order.size() presses the
    // focus must be back on the first stop.
    for (size_t i = 0; i < order.size(); ++i) {
      forward.push_back(FocusName(*window));
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(forward, order) << exe;
    EXPECT_EQ(FocusName(*window), order.front()) << exe << ": Tab goes round";
    // Each Backtab result is put at the front. With stops a, b, c and the focus on a: Backtab
    // reaches c, then b, then a, giving a, b, c, the same as the forward order.
    for (size_t i = 0; i < order.size(); ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
      backward.insert(backward.begin(), FocusName(*window));
    }
    EXPECT_EQ(backward, order) << exe;
    EXPECT_TRUE(window->operations.empty()) << exe << ": moving presses nothing";
  }
}

// Compares one pixel 2 px left of the object's rect, at its vertical centre, before and after the
// object takes the focus.
TEST_F(KeyboardTest, TheFocusedObjectIsRingedInTheSkinsFocusColour) {
  auto window = Make();
  skin::ISkinObject* convert =
      window->Skin1->GetWindowObject(window.get())->FindObject("converter");
  const QRect place = window->Skin1->RectOf(convert);
  const QPoint left_of(place.left() - 2, place.center().y());
  const QColor before = window->Skin1->grab().toImage().pixelColor(left_of);
  window->Skin1->FocusObject(convert);
  const QColor ringed = window->Skin1->grab().toImage().pixelColor(left_of);
  // The sum of the red and blue differences must stay under 40. For example, red off by 10 and
  // blue off by 25 gives 35 and passes. Green is not compared.
  EXPECT_NE(before, ringed);
  // The skin's "focus" style draws in its accent.
  EXPECT_LT(std::abs(ringed.blue() - 0xeb) + std::abs(ringed.red() - 0x2f), 40)
      << ringed.name().toStdString();
  // Another control with the focus: no ring on the skin.
  window->ed_output->setFocus();
  EXPECT_EQ(window->Skin1->grab().toImage().pixelColor(left_of), before);
}

// The list with the focus is ringed in the accent, and loses the ring with it.
TEST_F(KeyboardTest, TheFocusedListIsRinged) {
  auto window = Make();
  // Activated again so that the list can take the real focus that hasFocus checks below.
  Activate(window.get());
  window->lv->show();  // as when the first files are added
  // A pixel 1 px in from the list's left edge, at half its height, where the ring is drawn.
  const QPoint edge(1, window->lv->height() / 2);
  // The baseline is taken with the focus elsewhere, so the list is unringed.
  window->ed_output->setFocus();
  const QColor before = window->lv->grab().toImage().pixelColor(edge);
  window->lv->setFocus();
  ASSERT_TRUE(window->lv->hasFocus());
  const QColor ringed = window->lv->grab().toImage().pixelColor(edge);
  EXPECT_LT(std::abs(ringed.blue() - 0xeb) + std::abs(ringed.red() - 0x2f), 40)
      << before.name().toStdString() << " -> " << ringed.name().toStdString();
  window->ed_output->setFocus();
  EXPECT_EQ(window->lv->grab().toImage().pixelColor(edge), before);
}

// Every skin object a person uses, under the window's accessible tree.
std::vector<QAccessibleInterface*> SkinChildren(QWidget* window) {
  // A depth-first walk that collects the children without a QObject whose parent node belongs to a
  // TSkin, which is how the skin's objects appear. It descends into every child, including those
  // it collects.
  std::vector<QAccessibleInterface*> found;
  // std::function rather than auto, so that the lambda can call itself.
  std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
    for (int i = 0; i < node->childCount(); ++i) {
      QAccessibleInterface* child = node->child(i);
      // A child index can yield no interface; it is skipped.
      if (!child) continue;
      if (child->object() == nullptr && child->parent() &&
          qobject_cast<skin::TSkin*>(child->parent()->object()))
        found.push_back(child);
      walk(child);
    }
  };
  walk(QAccessible::queryAccessibleInterface(window));
  return found;
}

// Every skin object must have a name. Static text has no actions. Every other object must have
// actions, be focusable and have a description. Buttons are pressed and all they caused is
// gathered into one set.
TEST_F(KeyboardTest, TheAccessibleTreeListsEveryCommandObject) {
  auto window = Make();
  // Primes the fake folder chooser to answer with no folder, so that pressing browse records a
  // call and changes nothing.
  dialogs_.AnswerChooseFolder(std::nullopt);
  std::set<std::string> commands;
  std::map<QString, QAccessible::Role> roles;
  for (QAccessibleInterface* child : SkinChildren(window.get())) {
    const QString name = child->text(QAccessible::Name);
    EXPECT_FALSE(name.trimmed().isEmpty()) << "an object without a name, role " << child->role();
    roles[name] = child->role();
    QAccessibleActionInterface* actions = child->actionInterface();
    if (child->role() == QAccessible::StaticText) {
      EXPECT_EQ(actions, nullptr) << name.toStdString();
      continue;
    }
    ASSERT_NE(actions, nullptr) << name.toStdString();
    EXPECT_TRUE(child->state().focusable) << name.toStdString();
    EXPECT_FALSE(child->text(QAccessible::Description).isEmpty()) << name.toStdString();
    if (child->role() != QAccessible::Button) continue;
    // Settings opens a modal window; menus pop up.
    if (name == "Settings") CloseModalWhenShown();
    window->operations.clear();
    // Counts from before the press; any growth afterwards is credited to this button.
    const size_t folder_calls = dialogs_.calls.size(), shell_calls = shell_.calls.size();
    actions->doAction(QAccessibleActionInterface::pressAction());
    // A button counts for its router operations, a folder-chooser call, the last shell call it
    // added, and any menu it left visible, named by objectName and hidden again.
    for (const std::string& operation : window->operations) commands.insert(operation);
    if (dialogs_.calls.size() > folder_calls) commands.insert("ChooseFolder");
    if (shell_.calls.size() > shell_calls) commands.insert(shell_.calls.back());
    for (QMenu* menu : {window->pop_file, window->pop_help})
      if (menu->isVisible()) commands.insert(menu->objectName().toStdString()), menu->hide();
    // A menu or modal window took the activation; focusing the object needs it back.
    Activate(window.get());
    actions->doAction(QAccessibleActionInterface::setFocusAction());
    EXPECT_TRUE(child->state().focused) << name.toStdString();
  }
  // The file edition's buttons must together cause exactly this set. The shell entry carries the
  // state's output folder.
  const std::set<std::string> expected = {
      "AddFiles",     "AddFolder",  "RemoveItems",  "ClearItems",
      "OpenPicker 0", "StartQueue", "StopQueue",    "PlayPreview",
      "PausePlay",    "StopPlay",   "ChooseFolder", "OpenFolder:" + window->state.output_folder,
      "pop_file",     "pop_help"};
  EXPECT_EQ(commands, expected);
  EXPECT_EQ(roles["Play position"], QAccessible::Slider);
  EXPECT_EQ(roles["Convert"], QAccessible::Button);
  EXPECT_EQ(roles["Remove"], QAccessible::Button);
  EXPECT_EQ(roles["Video size"], QAccessible::StaticText);
  // The file edition's DVD object is hidden and must not appear in the tree at all.
  EXPECT_EQ(roles.count("Add DVD"), 0u) << "a hidden object is not there";
}

// A reader hears a list by its label and its entry as its value, and the
// other controls by what they are.
TEST_F(KeyboardTest, ControlsAreNamedByWhatTheyAre) {
  for (const char* exe : {"framepress", "framepress-dvd"}) {
    auto window = Make(exe);
    const struct {
      QWidget* control;
      QAccessible::Role role;
      const char* name;
    } cases[] = {
        {window->cb_size, QAccessible::ComboBox, "Video size"},
        {window->cb_videobitrate, QAccessible::ComboBox, "Video quality"},
        {window->cb_audiobitrate, QAccessible::ComboBox, "Audio quality"},
        {window->cb_channel, QAccessible::ComboBox, "Channels"},
        {window->cb_audio, QAccessible::ComboBox, "Audio"},
        {window->cb_subtitle, QAccessible::ComboBox, "Subtitle"},
        {window->ed_output, QAccessible::EditableText, "Output folder"},
        {window->pl_play, QAccessible::NoRole, "Preview"},
        {window->lv, QAccessible::NoRole,
         std::string(exe) == "framepress" ? "Files to convert" : "Titles and chapters to convert"},
        {window->ProgressBar1, QAccessible::ProgressBar, "Conversion progress"},
    };
    for (const auto& c : cases) {
      QAccessibleInterface* node = QAccessible::queryAccessibleInterface(c.control);
      ASSERT_NE(node, nullptr) << c.name;
      EXPECT_EQ(node->text(QAccessible::Name), c.name) << exe;
      if (c.role != QAccessible::NoRole) {
        EXPECT_EQ(node->role(), c.role) << c.name;
      }
    }
    // The value is the entry shown, and follows it.
    auto* size = static_cast<QComboBox*>(window->cb_size);
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(size);
    size->addItems({"640x480", "1280x720"});
    // After the change to index 1, the value, the text interface's full span from 0 to
    // characterCount, and the name must each still hold.
    size->setCurrentIndex(1);
    EXPECT_EQ(box->text(QAccessible::Value), size->itemText(1));
    ASSERT_NE(box->textInterface(), nullptr);
    EXPECT_EQ(box->textInterface()->text(0, box->textInterface()->characterCount()),
              size->itemText(1));
    EXPECT_EQ(box->text(QAccessible::Name), "Video size") << "the name stays the label";
    // The items sit under one child node, so the box has a single child.
    EXPECT_EQ(box->childCount(), 1) << "the entries are under the list";
  }
}

// The Chapters switch is checkable. Its checked state follows title_view as read on each query:
// false gives checked. A disabled window makes it disabled.
TEST_F(KeyboardTest, TheViewSwitchIsCheckedInTheChapterView) {
  auto window = Make("framepress-dvd");
  QAccessibleInterface* chapter = nullptr;
  for (QAccessibleInterface* child : SkinChildren(window.get()))
    if (child->text(QAccessible::Name) == "Chapters") chapter = child;
  ASSERT_NE(chapter, nullptr);
  EXPECT_TRUE(chapter->state().checkable);
  EXPECT_FALSE(chapter->state().checked);
  window->state.title_view = false;
  EXPECT_TRUE(chapter->state().checked);
  window->setEnabled(false);
  EXPECT_TRUE(chapter->state().disabled);
}

// With the bar focused, End goes to 10000, Left steps down by 100 to 9900, and PageDown steps down
// by 1000 to 8900.
TEST_F(KeyboardTest, ThePlayBarMovesByKeysAsByAClick) {
  auto window = Make();
  skin::ISkinObject* bar = window->held.play_bar;
  ASSERT_NE(bar, nullptr);
  window->Skin1->FocusObject(bar);
  QTest::keyClick(window->Skin1, Qt::Key_End);
  EXPECT_EQ(window->held.PlayBarPosition(), 10000);
  QTest::keyClick(window->Skin1, Qt::Key_Left);
  EXPECT_EQ(window->held.PlayBarPosition(), 9900);
  QTest::keyClick(window->Skin1, Qt::Key_PageDown);
  EXPECT_EQ(window->held.PlayBarPosition(), 8900);
  // Each of the three keys records the same three operations as a click on the bar.
  EXPECT_EQ(window->operations,
            (std::vector<std::string>{"ClosePicker", "PlayBarMouseDown", "PlayBarMouseUp",
                                      "ClosePicker", "PlayBarMouseDown", "PlayBarMouseUp",
                                      "ClosePicker", "PlayBarMouseDown", "PlayBarMouseUp"}));
}

// For each icon-only object, a tooltip event is sent at its centre, with the global point mapped
// from the skin. The shown tip must be non-empty and equal TipOf for that object.
TEST_F(KeyboardTest, IconOnlyButtonsTellWhatTheyDo) {
  auto window = Make();
  for (const char* name :
       {"remove", "clear", "browse", "open", "play", "pause", "stopplay", "profiles"}) {
    skin::ISkinObject* object = window->Skin1->GetWindowObject(window.get())->FindObject(name);
    ASSERT_NE(object, nullptr) << name;
    const QRect place = window->Skin1->RectOf(object);
    QHelpEvent help(QEvent::ToolTip, place.center(), window->Skin1->mapToGlobal(place.center()));
    QApplication::sendEvent(window->Skin1, &help);
    EXPECT_FALSE(QToolTip::text().isEmpty()) << name;
    EXPECT_EQ(QToolTip::text(), window->Skin1->TipOf(object)) << name;
    // Hides the tip, so the next object's check cannot read a leftover text.
    QToolTip::hideText();
  }
}

// Runs the action once the window is up and active.
void WhenActive(QWidget* window, std::function<void()> action) {
  // With the window as context, Qt drops the timer if the window is destroyed. Until the window is
  // visible and active, each turn schedules another try, with no limit.
  QTimer::singleShot(0, window, [window, action] {
    if (!window->isVisible() || !window->isActiveWindow()) return WhenActive(window, action);
    action();
  });
}

// Choose blocks in the chooser's modal loop, so the key steps are queued beforehand and run inside
// that loop.
TEST(FmDirKeys, TypingReplacesThePathAndReturnChoosesIt) {
  // Both folders are removed when the QTemporaryDir objects go out of scope. Only "typed" gets the
  // films folder.
  QTemporaryDir start, typed;
  ASSERT_TRUE(QDir(typed.path()).mkdir("films"));
  const QString films = typed.path() + "/films";
  TFmDir fm_dir;
  QString why_missing, why_file, field_after_edit;
  bool focused = false, all_selected = false, still_open = false, why_gone = false;
  // On opening, the path field must have the focus with all of its non-empty text selected, so
  // that typing replaces it.
  WhenActive(&fm_dir, [&] {
    focused = fm_dir.ed_path->hasFocus();
    all_selected = fm_dir.ed_path->selectedText() == fm_dir.ed_path->text() &&
                   !fm_dir.ed_path->text().isEmpty();
    // A folder that is not there: the chooser stays and says why.
    QTest::keyClicks(fm_dir.ed_path, typed.path() + "/no such");
    QTest::keyClick(fm_dir.ed_path, Qt::Key_Return);
    // A missing folder keeps the chooser open, and the reason is read only while its label is
    // visible.
    still_open = fm_dir.isVisible();
    why_missing = fm_dir.lbl_why->isVisible() ? fm_dir.lbl_why->text() : QString();
    // The text is selected again, so the next typing replaces it too.
    QTest::keyClicks(fm_dir.ed_path, QDir(start.path()).filePath("x"));
    why_gone = !fm_dir.lbl_why->isVisible();
    fm_dir.ed_path->selectAll();
    QTest::keyClicks(fm_dir.ed_path, films);
    // The model reports its loading and sorting as changes; the typing stays.
    emit fm_dir.ShellTreeView1->selectionModel()->selectionChanged({}, {});
    field_after_edit = fm_dir.ed_path->text();
    // Return accepts the films folder. If the chooser is somehow still open, reject ends the modal
    // loop so that Choose returns rather than blocking.
    QTest::keyClick(fm_dir.ed_path, Qt::Key_Return);
    if (fm_dir.isVisible()) fm_dir.reject();
  });
  EXPECT_EQ(fm_dir.Choose("Output Directory", start.path().toStdString()), films.toStdString());
  EXPECT_TRUE(focused);
  EXPECT_TRUE(all_selected);
  EXPECT_TRUE(still_open);
  EXPECT_EQ(why_missing, "There is no folder " + typed.path() + "/no such.");
  EXPECT_TRUE(why_gone) << "typing again clears the reason";
  EXPECT_EQ(field_after_edit, films);

  // A file is not a folder.
  const QString file = typed.path() + "/notes.txt";
  // The temporary QFile creates an empty file and closes it at the end of the statement.
  QFile(file).open(QIODevice::WriteOnly);
  // A path to a file gets the file reason, and Escape then closes the chooser, so Choose returns
  // an empty string.
  WhenActive(&fm_dir, [&] {
    QTest::keyClicks(fm_dir.ed_path, file);
    QTest::keyClick(fm_dir.ed_path, Qt::Key_Return);
    why_file = fm_dir.lbl_why->text();
    QTest::keyClick(fm_dir.ed_path, Qt::Key_Escape);
  });
  EXPECT_EQ(fm_dir.Choose("Output Directory", start.path().toStdString()), "");
  EXPECT_EQ(why_file, file + " is a file, not a folder.");
}

}  // namespace
}  // namespace fp
