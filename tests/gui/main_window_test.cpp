// The main window: command routing with its guards, menus, closing, the
// arrangement of each edition, and the secondary windows.
#include <gtest/gtest.h>

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QTreeView>
#include <filesystem>
#include <fstream>

#include "main_window_support.h"
#include "ui/fm_about.h"
#include "ui/fm_dir.h"
#include "ui/fm_set.h"
#include "ui/hint_line.h"
#include "ui/web_pages.h"

namespace fp {
namespace {

using testing::TRecordingMain;

// Windows built on the default build folder with the recording subclass, so commands show up in
// operations instead of running.
class MainWindowTest : public ::testing::Test {
 protected:
  // show() records LoadPickerImages and LoadSettings, so operations is cleared to leave only what
  // the test itself triggers.
  std::unique_ptr<TRecordingMain> Make(const std::string& exe_name = "framepress") {
    auto window = std::make_unique<TRecordingMain>(dialogs_, shell_, exe_name);
    window->show();
    window->operations.clear();
    return window;
  }

  // The texts of every dialog shown so far, in order.
  std::vector<std::string> Messages() const { return dialogs_.Texts(); }

  FakeDialogs dialogs_;
  FakeShell shell_;
};

// Each case sets the playing, converting and title-view flags, runs one command, and compares the
// warnings shown and the operation recorded.
TEST_F(MainWindowTest, CommandsPassTheirGuardsInOrder) {
  struct TCase {
    const char* name;
    bool playing, converting, title_view;
    std::vector<std::string> messages;
    std::vector<std::string> operations;
  };
  const std::string play = "Please first stop play!", convert = "Please first stop convert!",
                    title = "Please change title mode!";
  // Across these cases a command checks playing before converting, and converting before title
  // view, showing only the first warning that applies. Commands such as openfiles and play still
  // run while playing, stopplay runs while converting, and stopconverter has no guard. ifoopen
  // with both flags set shows the convert warning. Since settings loading is only recorded, the
  // picker is asked to open with 0. Names are matched case-sensitively, and an unknown name does
  // nothing silently.
  const TCase cases[] = {
      {"converter", false, false, true, {}, {"StartQueue"}},
      {"converter", true, false, true, {play}, {}},
      {"converter", false, true, true, {convert}, {}},
      {"converter", true, true, true, {play}, {}},
      {"cutter", false, false, false, {title}, {}},
      {"cutter", false, false, true, {}, {}},
      {"cutter", true, false, false, {play}, {}},
      {"cutter", false, true, false, {convert}, {}},
      {"stopconverter", false, false, true, {}, {"StopQueue"}},
      {"ifoopen", true, true, true, {convert}, {}},
      {"dvdopen", true, false, true, {play}, {}},
      {"dvdopen", false, false, true, {}, {"AddDvd"}},
      {"chapter", true, true, true, {play}, {}},
      {"chapter", false, false, true, {}, {"SwitchView"}},
      {"openfiles", true, false, true, {}, {"AddFiles"}},
      {"openfiles", false, true, true, {convert}, {}},
      {"openfolder", false, false, true, {}, {"AddFolder"}},
      {"remove", true, false, true, {play}, {}},
      {"clear", false, false, true, {}, {"ClearItems"}},
      {"profiles", false, true, true, {convert}, {}},
      {"profiles", false, false, true, {}, {"OpenPicker 0"}},
      {"play", true, false, true, {}, {"PlayPreview"}},
      {"play", false, true, true, {convert}, {}},
      {"stopplay", false, true, true, {}, {"StopPlay"}},
      {"pause", false, false, true, {}, {"PausePlay"}},
      {"Converter", false, false, true, {}, {}},
      {"CLEAR", false, false, true, {}, {}},
      {"nothing_here", false, false, true, {}, {}},
  };
  // A single window serves all cases; the dialogs and operations are cleared and the flags set
  // before each run.
  auto window = Make();
  for (const TCase& c : cases) {
    dialogs_.calls.clear();
    window->operations.clear();
    window->state.playing = c.playing;
    window->state.converting = c.converting;
    window->state.title_view = c.title_view;
    window->RunCommand(QString::fromLatin1(c.name));
    EXPECT_EQ(Messages(), c.messages) << c.name;
    EXPECT_EQ(window->operations, c.operations) << c.name;
    // Every guard message is shown as a warning.
    for (const DialogCall& call : dialogs_.calls)
      EXPECT_EQ(call.kind, DialogKind::kWarning) << c.name;
  }
}

// Each menu item runs its command's operation. A menu item keeps its command's guard, Exit runs
// the close checks, and the help items open their pages.
TEST_F(MainWindowTest, MenusReachTheSameCommands) {
  auto window = Make();
  // Finds an action by its exact text and triggers it, returning false when the menu holds no such
  // item.
  auto trigger = [](QMenu* menu, const char* text) {
    for (QAction* action : menu->actions())
      if (action->text() == QLatin1String(text)) return action->trigger(), true;
    return false;
  };
  const struct {
    QMenu* menu;
    const char* item;
    const char* operation;
  } cases[] = {
      {window->pop_file, "Add Files", "AddFiles"},
      {window->pop_file, "Add Folder", "AddFolder"},
      {window->pop_file, "Remove", "RemoveItems"},
      {window->pop_file, "Clear", "ClearItems"},
      {window->pop_file, "Convert", "StartQueue"},
      {window->pop_file, "Stop", "StopQueue"},
      {window->pop_dvd, "Add DVD", "AddDvd"},
      {window->pop_dvd, "Add IFO", "AddIfo"},
      {window->pop_dvd, "Select All", "SelectAll"},
      {window->pop_dvd, "Unselect ALL", "UnselectAll"},
      {window->pop_dvd, "Convert", "StartQueue"},
      {window->pop_dvd, "Stop", "StopQueue"},
  };
  // Each item must record exactly its own operation.
  for (const auto& c : cases) {
    window->operations.clear();
    ASSERT_TRUE(trigger(c.menu, c.item)) << c.item;
    EXPECT_EQ(window->operations, std::vector<std::string>{c.operation}) << c.item;
  }

  // The menus carry the guards of the commands they stand for.
  window->operations.clear();
  // Convert from the menu is refused while converting, just like the command.
  window->state.converting = true;
  trigger(window->pop_file, "Convert");
  EXPECT_EQ(Messages().back(), "Please first stop convert!");
  EXPECT_TRUE(window->operations.empty());

  // Exit goes through the close checks.
  trigger(window->pop_dvd, "Exit");
  // Exit uses the close wording, which differs from the convert command's.
  EXPECT_EQ(Messages().back(), "Please first stop converting!");
  EXPECT_TRUE(window->isVisible());

  // Help and Our Website open the home page, and Support and Contact us open the contact page, in
  // menu order.
  for (const char* item : {"Help", "Support", "Our Website", "Contact us"})
    trigger(window->pop_help, item);
  EXPECT_EQ(shell_.calls,
            (std::vector<std::string>{
                std::string("OpenPage:") + kHomePage, std::string("OpenPage:") + kContactPage,
                std::string("OpenPage:") + kHomePage, std::string("OpenPage:") + kContactPage}));
}

TEST_F(MainWindowTest, MenusHoldTheirItemsSeparatorsAndIcons) {
  auto window = Make();
  // Flattens a menu: "-" for a separator and the text for an item, with "*" added when the item
  // has an icon.
  auto layout = [](QMenu* menu) {
    std::vector<std::string> items;
    for (QAction* action : menu->actions())
      items.push_back(action->isSeparator()
                          ? "-"
                          : action->text().toStdString() + (action->icon().isNull() ? "" : "*"));
    return items;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(layout(window->pop_file), (V{"Add Files*", "Add Folder", "-", "Remove*", "Clear", "-",
                                         "Convert*", "Stop", "-", "Exit"}));
  EXPECT_EQ(layout(window->pop_dvd), (V{"Add DVD*", "Add IFO", "-", "Select All*", "Unselect ALL",
                                        "-", "Convert*", "Stop", "-", "Exit"}));
  EXPECT_EQ(layout(window->pop_help),
            (V{"Help*", "Support", "Our Website", "Contact us", "-", "About*"}));
}

// Browse updates the folder only when a folder is chosen. Open uses the stored folder and ignores
// text typed into the field.
TEST_F(MainWindowTest, BrowseSetsTheFolderAndOpenUsesTheLastOneSet) {
  auto window = Make();
  window->state.output_folder = "/videos/out";
  window->ed_output->setText("/videos/out");

  // nullopt is the fake dialog's answer for a cancelled chooser.
  dialogs_.AnswerChooseFolder(std::nullopt);  // cancelled
  window->RunCommand("browse");
  EXPECT_EQ(dialogs_.calls.back().kind, DialogKind::kChooseFolder);
  EXPECT_EQ(dialogs_.calls.back().title, "Output Directory");
  EXPECT_EQ(window->state.output_folder, "/videos/out");
  EXPECT_EQ(window->ed_output->text(), "/videos/out");

  dialogs_.AnswerChooseFolder("/videos/new");
  window->RunCommand("browse");
  EXPECT_EQ(window->state.output_folder, "/videos/new");
  EXPECT_EQ(window->ed_output->text(), "/videos/new");

  // Text typed into the field is not what open uses.
  window->ed_output->setText("/typed/but/not/used");
  window->RunCommand("open");
  EXPECT_EQ(shell_.calls, std::vector<std::string>{"OpenFolder:/videos/new"});
}

// While busy, the close is refused with an information dialog and nothing is saved. An allowed
// close saves settings.
TEST_F(MainWindowTest, ClosingIsRefusedWhileBusy) {
  const struct {
    bool playing, converting;
    const char* message;  // null: the close is allowed
  } cases[] = {
      {true, true, "Please first stop play!"},
      {false, true, "Please first stop converting!"},
      {true, false, "Please first stop play!"},
      {false, false, nullptr},
  };
  for (const auto& c : cases) {
    // A new window for each case, since the allowed case leaves its window closed.
    auto window = Make();
    dialogs_.calls.clear();
    window->state.playing = c.playing;
    window->state.converting = c.converting;
    // Playing wins over converting: the first case shows the play message.
    const bool closed = window->close();
    EXPECT_EQ(closed, c.message == nullptr);
    if (c.message) {
      ASSERT_EQ(dialogs_.calls.size(), 1u);
      EXPECT_EQ(dialogs_.calls[0].kind, DialogKind::kInformation);
      EXPECT_EQ(dialogs_.calls[0].text, c.message);
      EXPECT_TRUE(window->operations.empty());
    } else {
      EXPECT_TRUE(dialogs_.calls.empty());
      EXPECT_EQ(window->operations, std::vector<std::string>{"SaveSettings"});
    }
  }
}

// Checks the state set by construction alone, and the steps that show() runs.
TEST_F(MainWindowTest, StartUpStateAndOrder) {
  TRecordingMain window(dialogs_, shell_, "framepress");
  EXPECT_EQ(window.state.selected_profile, -1);
  EXPECT_EQ(window.state.selected_category, -1);
  EXPECT_TRUE(window.state.title_view);
  EXPECT_EQ(window.job.encoder_path, std::string(FP_BIN_DIR) + "/register.dat");
  EXPECT_EQ(window.job.work_dir, std::string(FP_BIN_DIR) + "/");
  EXPECT_FALSE(window.Timer1->isActive());
  EXPECT_FALSE(window.Timer2->isActive());
  // QTimer intervals are in milliseconds, so the two timers fire every 10 ms and every second once
  // started.
  EXPECT_EQ(window.Timer1->interval(), 10);
  EXPECT_EQ(window.Timer2->interval(), 1000);
  EXPECT_EQ(window.ProgressBar1->maximum(), 10000);
  window.operations.clear();
  window.show();
  // show() loads the picker images before the settings.
  EXPECT_EQ(window.operations, (std::vector<std::string>{"LoadPickerImages", "LoadSettings"}));
  EXPECT_EQ(window.state.exe_name, "framepress");
  EXPECT_FALSE(window.lv->isVisible());
  EXPECT_FALSE(window.ProgressBar1->isVisible());
  EXPECT_TRUE(dialogs_.calls.empty());
}

// The executable name picks file mode or title mode. In these cases every name holding "dvd", in
// any case, is in title mode. The layout checked below is the same in both modes.
TEST_F(MainWindowTest, EachEditionHasItsArrangement) {
  struct TCase {
    const char* exe_name;
    bool file_mode;
  };
  for (const TCase& c :
       {TCase{"framepress", true}, TCase{"framepress-dvd", false}, TCase{"MyDVDTool.exe", false},
        TCase{"VideoTool.exe", true}, TCase{"my-DvD-ipod", false}}) {
    auto window = Make(c.exe_name);
    EXPECT_EQ(window->state.FileMode(), c.file_mode) << c.exe_name;
    EXPECT_EQ(window->lv->model()->headerData(0, Qt::Horizontal).toString(),
              c.file_mode ? "File Name" : "Title");
    // Files offer their tracks in the same lists as DVD items.
    EXPECT_EQ(window->lv->geometry(), QRect(12, 89, 537, 333));
    // Checkboxes appear in title mode only.
    EXPECT_EQ(window->lv_checkboxes, !c.file_mode);
    EXPECT_TRUE(window->cb_audio->isVisible());
    EXPECT_TRUE(window->cb_subtitle->isVisible());
    EXPECT_EQ(window->ed_output->pos(), QPoint(82, 470));
    EXPECT_EQ(window->cb_audio->geometry(), QRect(400, 61, 148, 22));
    EXPECT_EQ(window->cb_subtitle->geometry(), QRect(596, 61, 144, 22));
    EXPECT_EQ(window->state.sub_panel_offset, 220);
  }
}

// The list has five named columns, each at least as wide as its caption needs, and together they
// fit inside the list.
TEST_F(MainWindowTest, TheListHasItsFiveColumns) {
  auto window = Make();
  QStringList captions;
  std::vector<int> widths;
  for (int i = 0; i < window->lv->model()->columnCount(); ++i) {
    captions << window->lv->model()->headerData(i, Qt::Horizontal).toString();
    widths.push_back(window->lv->columnWidth(i));
  }
  EXPECT_EQ(captions,
            QStringList({"File Name", "Width * Height", "Time", "Output Size", "Status"}));
  // The design widths, or more where a caption needs it, within the list;
  // the last column gives back what the others took.
  const std::vector<int> design = {150, 100, 80, 80, 98};
  int total = 0;
  for (int i = 0; i < 5; ++i) {
    // Only the first four columns must reach their design width, because the last one takes what
    // is left.
    if (i < 4) {
      EXPECT_GE(widths[i], design[i]) << i;
    }
    EXPECT_GE(widths[i], window->lv->header()->sectionSizeHint(i)) << i;
    total += widths[i];
  }
  EXPECT_LE(total, window->lv->width());
}

// An empty folder has no skn.skn, so construction reports one error naming it.
TEST_F(MainWindowTest, AMissingSkinIsReportedAsAnError) {
  QTemporaryDir empty;
  TRecordingMain window(dialogs_, shell_, "framepress", empty.path());
  EXPECT_TRUE(window.SkinFailed());
  ASSERT_EQ(dialogs_.calls.size(), 1u);
  EXPECT_EQ(dialogs_.calls[0].kind, DialogKind::kError);
  EXPECT_NE(dialogs_.calls[0].text.find("skn.skn"), std::string::npos) << dialogs_.calls[0].text;
}

// The hint is looked up by exact object name; "Channels" with a capital falls back. An unknown or
// empty name gives the welcome line with the executable's name, and a trailing .exe is dropped in
// any case.
TEST(HintLine, NamesTheObjectUnderThePointer) {
  const struct {
    const char* name;
    const char* exe;
    const char* hint;
  } cases[] = {
      {"channels", "framepress",
       "Click the Channels combobox to choose the audio output whether stereo or not."},
      {"Channels", "framepress", "Welcome to use framepress."},
      {"profilestext", "framepress", "Click the Profile combobox to change the output format."},
      {"play_bar", "framepress", "It is used to show the progress of the player."},
      {"hint", "framepress", "Welcome to use framepress."},
      {"settings", "VideoConvert1.exe", "Welcome to use VideoConvert1."},
      {"help", "DVDConverter2.EXE", "Welcome to use DVDConverter2."},
      {"", "framepress-dvd", "Welcome to use framepress-dvd."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(HintText(QString::fromLatin1(c.name), c.exe), QString::fromLatin1(c.hint)) << c.name;
}

// Runs action once the modal window is up.
void WhenShown(QWidget* window, std::function<void()> action) {
  QTimer::singleShot(0, window, [window, action] {
    if (!window->isVisible()) return WhenShown(window, action);
    action();
  });
}

// Black bars: the window shows its crop choice and takes another with OK only.
TEST_F(MainWindowTest, TheCropChoiceIsShownAndTakenWithOkOnly) {
  // Crop index 0 is Automatic and index 1 is Off. Cancel keeps the current choice, and each OK
  // takes the new one.
  auto window = Make();
  EXPECT_EQ(window->crop, TCrop::Automatic);
  // The same settings dialog is reused for every run.
  TFmSet& settings = window->FmSet();
  // The answer is scheduled first, because the settings command blocks until the dialog closes.
  const auto answer = [&](int shown, int chosen, QPushButton* button) {
    WhenShown(&settings, [&settings, shown, chosen, button] {
      EXPECT_EQ(settings.cb_crop->currentIndex(), shown);
      settings.cb_crop->setCurrentIndex(chosen);
      button->click();
    });
    window->RunCommand("settings");
  };
  answer(0, 1, settings.Button2);  // Cancel
  EXPECT_EQ(window->crop, TCrop::Automatic);
  answer(0, 1, settings.Button1);  // OK
  EXPECT_EQ(window->crop, TCrop::Off);
  answer(1, 0, settings.Button1);
  EXPECT_EQ(window->crop, TCrop::Automatic);
}

// Execute shows the given finish action and returns the choice made. It returns the given value
// when cancelled.
TEST(FmSet, ShowsTheActionAndKeepsItOnCancel) {
  TFmSet fm_set;
  auto item = [&](int i) { return fm_set.rg_finish_items->button(i); };

  WhenShown(&fm_set, [&] {
    EXPECT_EQ(fm_set.SelectedIndex(), 1);
    item(2)->click();
    fm_set.Button2->click();
  });
  // Cancel returns the value passed in, even though item 2 was clicked.
  EXPECT_EQ(fm_set.Execute(1), 1);

  WhenShown(&fm_set, [&] {
    item(2)->click();
    fm_set.Button1->click();
  });
  EXPECT_EQ(fm_set.Execute(1), 2);

  WhenShown(&fm_set, [&] {
    EXPECT_EQ(fm_set.SelectedIndex(), 2);
    fm_set.Button1->click();
  });
  // 7 has no button, so item 2 stays selected from the last run and is returned.
  EXPECT_EQ(fm_set.Execute(7), 2);

  WhenShown(&fm_set, [&] {
    EXPECT_EQ(fm_set.SelectedIndex(), -1);
    fm_set.Button1->click();
  });
  // -1 shows no selection and comes back unchanged.
  EXPECT_EQ(fm_set.Execute(-1), -1);

  // Keeping the shape is taken with OK only.
  bool keep = false;
  WhenShown(&fm_set, [&] {
    EXPECT_FALSE(fm_set.ck_keepshape->isChecked());
    fm_set.ck_keepshape->click();
    fm_set.Button2->click();
  });
  // This overload writes the keep-shape box into keep on OK only.
  fm_set.Execute(0, keep);
  EXPECT_FALSE(keep);
  WhenShown(&fm_set, [&] {
    fm_set.ck_keepshape->click();
    fm_set.Button1->click();
  });
  fm_set.Execute(0, keep);
  EXPECT_TRUE(keep);
}

// OK needs a selection or a typed path. Cancel or closing returns an empty string. The title comes
// from the caller.
TEST(FmDir, OkNeedsAFolderAndCancelChoosesNothing) {
  QTemporaryDir dir;
  TFmDir fm_dir;
  WhenShown(&fm_dir, [&] {
    fm_dir.ShellTreeView1->clearSelection();
    // With nothing selected, OK leaves the dialog open.
    fm_dir.btn_ok->click();  // nothing selected: stays open
    EXPECT_TRUE(fm_dir.isVisible());
    fm_dir.btn_cancel->click();
  });
  EXPECT_EQ(fm_dir.Choose("File Directory", dir.path().toStdString()), "");
  EXPECT_EQ(fm_dir.windowTitle(), "File Directory");

  WhenShown(&fm_dir, [&] {
    fm_dir.SelectFolder(dir.path().toStdString());
    fm_dir.btn_ok->click();
  });
  EXPECT_EQ(fm_dir.Choose("Output Directory", "/"), dir.path().toStdString());
  EXPECT_EQ(fm_dir.windowTitle(), "Output Directory");

  // Closing the window counts as choosing nothing.
  WhenShown(&fm_dir, [&] { fm_dir.close(); });
  EXPECT_EQ(fm_dir.Choose("Select DVD Directory", "/"), "");

  // Add DVD's chooser takes a disc image too; the others take folders only.
  const std::string image = dir.path().toStdString() + "/disc.ISO";
  std::ofstream(image) << "image";
  // With images allowed, the typed .ISO file is returned. Otherwise OK leaves the dialog open and
  // the action cancels it, so nothing is chosen.
  for (const bool images : {true, false}) {
    WhenShown(&fm_dir, [&] {
      fm_dir.ed_path->setText(QString::fromStdString(image));
      fm_dir.btn_ok->click();
      if (fm_dir.isVisible()) fm_dir.btn_cancel->click();
    });
    EXPECT_EQ(fm_dir.Choose("Select DVD Directory", dir.path().toStdString(), images),
              images ? image : "");
  }
}

// A folder whose name is not UTF-8 is shown with a replacement character
// (as Qt's model names it) and chosen with its own bytes.
TEST(FmDir, AFolderNamedInLatin1IsChosenWithItsBytes) {
  QTemporaryDir dir;
  // The name holds a byte that is not valid UTF-8.
  const std::string folder = dir.path().toStdString() + "/vid\xe9os";
  std::filesystem::create_directory(folder);
  TFmDir fm_dir;
  WhenShown(&fm_dir, [&] {
    // decodeName turns the raw bytes into the QString a user would see in the field.
    fm_dir.ed_path->setText(QFile::decodeName(QByteArray::fromStdString(folder)));
    fm_dir.btn_ok->click();
    if (fm_dir.isVisible()) fm_dir.btn_cancel->click();
  });
  // The path comes back with its original bytes, not the displayed text.
  EXPECT_EQ(fm_dir.Choose("Output Directory", dir.path().toStdString()), folder);
  // Qt cannot remove what it cannot name.
  std::filesystem::remove(folder);
}

// Prepare shows the executable name without a trailing .exe. Each link opens its page, or shows
// where to go when no page opens. The web label turns red under the pointer.
TEST(FmAbout, ShowsTheNameAndOpensThePages) {
  FakeShell shell;
  FakeDialogs dialogs;
  TFmAbout about(shell, dialogs);
  about.Prepare("VideoConvert1.exe");
  EXPECT_EQ(about.Label1->text(), "VideoConvert1");
  about.Prepare("framepress");
  EXPECT_EQ(about.Label1->text(), "framepress");

  QTest::mouseClick(about.lbl_web, Qt::LeftButton);
  // The web label opens the home page and the contact button opens the contact page.
  about.btn_contact->click();
  EXPECT_EQ(shell.calls, (std::vector<std::string>{std::string("OpenPage:") + kHomePage,
                                                   std::string("OpenPage:") + kContactPage}));
  EXPECT_TRUE(dialogs.calls.empty());
  // Without a browser, each link says so and where to go.
  shell.page_opens = false;
  QTest::mouseClick(about.lbl_web, Qt::LeftButton);
  about.btn_contact->click();
  ASSERT_EQ(dialogs.calls.size(), 2u);
  EXPECT_EQ(dialogs.calls[0].text, NoBrowserText(kHomePage));
  EXPECT_EQ(dialogs.calls[1].text, NoBrowserText(kContactPage));
  EXPECT_EQ(about.lbl_web->Colour(), QColor(Qt::blue));
  // An enter event needs local, scene and global positions; any point inside the label is enough.
  QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  QCoreApplication::sendEvent(about.lbl_web, &enter);
  EXPECT_EQ(about.lbl_web->Colour(), QColor(Qt::red));
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(about.lbl_web, &leave);
  EXPECT_EQ(about.lbl_web->Colour(), QColor(Qt::blue));
}

}  // namespace
}  // namespace fp
