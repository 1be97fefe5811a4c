// The main window made larger: the list and the preview share what is added,
// the bars and buttons keep to their edges, the picker keeps its size beside
// its button, the small windows keep theirs and lie centred, and the size
// outlives the run, fitted to the screen it opens on.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QGuiApplication>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>
#include <QTreeView>

#include "main_window_support.h"
#include "platform/ini_file.h"
#include "profiles/picker.h"
#include "profiles/settings_file.h"
#include "skin/skin_object.h"
#include "ui/main_anchors.h"
#include "ui/fm_about.h"
#include "ui/fm_set.h"

namespace fp {
namespace {

using testing::TRecordingMain;

constexpr QSize kLeast(750, 540);
constexpr QSize kLarge(1280, 800);

void Pump() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

std::vector<skin::TSkinObject*> ShownObjects(TFmMain& window) {
  std::vector<skin::TSkinObject*> shown;
  auto* root = dynamic_cast<skin::TSkinObject*>(window.Skin1->GetWindowObject(&window));
  for (const auto& object : root->Children())
    if (object->Visible()) shown.push_back(object.get());
  return shown;
}

// The ordinary controls of an edition that lie on the skin.
std::vector<QWidget*> Controls(TFmMain& window) {
  std::vector<QWidget*> controls = {window.lv,
                                    window.cb_size,
                                    window.cb_videobitrate,
                                    window.cb_audiobitrate,
                                    window.cb_channel,
                                    window.ed_output,
                                    window.pl_play,
                                    window.ProgressBar1,
                                    window.Picker().im_mainico};
  if (!window.state.FileMode() || window.cb_audio->isVisibleTo(&window)) {
    controls.push_back(window.cb_audio);
    controls.push_back(window.cb_subtitle);
  }
  return controls;
}

class WindowGrowsTest : public ::testing::TestWithParam<const char*> {
 protected:
  std::unique_ptr<TRecordingMain> Make(const std::string& exe) {
    auto window = std::make_unique<TRecordingMain>(dialogs_, shell_, exe);
    window->show();
    Pump();
    return window;
  }

  FakeDialogs dialogs_;
  FakeShell shell_;
};

INSTANTIATE_TEST_SUITE_P(BothEditions, WindowGrowsTest,
                         ::testing::Values("framepress", "framepress-dvd"));

TEST_P(WindowGrowsTest, TheListAndThePreviewShareTheAddedSize) {
  auto window = Make(GetParam());
  ASSERT_EQ(window->size(), kLeast);
  const QRect list = window->lv->geometry();
  const QRect preview = window->pl_play->geometry();
  const int name_column = window->lv->columnWidth(0);

  window->resize(kLarge);
  Pump();
  const QSize added = kLarge - kLeast;
  const QRect grown_list = window->lv->geometry();
  const QRect grown_preview = window->pl_play->geometry();
  // Both take all the added height; the width goes to one or the other.
  EXPECT_EQ(grown_list.height() - list.height(), added.height());
  EXPECT_EQ(grown_preview.height() - preview.height(), added.height());
  EXPECT_GT(grown_list.width(), list.width());
  EXPECT_GT(grown_preview.width(), preview.width());
  EXPECT_EQ(grown_list.width() - list.width() + grown_preview.width() - preview.width(),
            added.width());
  EXPECT_EQ(grown_list.topLeft(), list.topLeft());
  EXPECT_EQ(kLarge.width() - grown_preview.right(), kLeast.width() - preview.right());
  EXPECT_EQ(grown_list.right() < grown_preview.left(), true);
  // A picture of a sensible shape, not a slit.
  const double aspect = double(grown_preview.width()) / grown_preview.height();
  EXPECT_GT(aspect, 1.0);
  EXPECT_LT(aspect, 1.6);
  // Long names get the room the list gained.
  EXPECT_EQ(window->lv->columnWidth(0) - name_column, grown_list.width() - list.width());

  // Back to the least size, everything is where it was.
  window->resize(kLeast);
  Pump();
  EXPECT_EQ(window->lv->geometry(), list);
  EXPECT_EQ(window->pl_play->geometry(), preview);
}

TEST_P(WindowGrowsTest, EverythingStaysInsideAndClearOfTheControls) {
  auto window = Make(GetParam());
  for (const QSize size : {kLeast, kLarge, QSize(760, 1000), QSize(1900, 560)}) {
    window->resize(size);
    Pump();
    const QRect inside(QPoint(0, 0), size);
    const std::string at = std::to_string(size.width()) + "x" + std::to_string(size.height());
    const std::vector<QWidget*> controls = Controls(*window);
    for (QWidget* control : controls)
      EXPECT_TRUE(inside.contains(control->geometry()))
          << at << " " << control->metaObject()->className();
    for (skin::TSkinObject* object : ShownObjects(*window)) {
      const std::string name = object->GetName().toStdString();
      EXPECT_TRUE(inside.contains(object->Rect())) << at << " " << name;
      for (QWidget* control : controls)
        EXPECT_FALSE(object->Rect().intersects(control->geometry()))
            << at << " " << name << " under " << control->metaObject()->className() << " "
            << control->objectName().toStdString();
    }
    // The bars keep to the bottom, the brand's panel to the right.
    auto* hint = dynamic_cast<skin::TSkinObject*>(
        window->Skin1->GetWindowObject(window.get())->FindObject("hint"));
    EXPECT_EQ(size.height() - hint->Rect().bottom(), kLeast.height() - 538) << at;
    EXPECT_EQ(hint->Rect().width(), size.width() - 24) << at;
  }
}

TEST_P(WindowGrowsTest, ASizeBelowTheLeastIsRefused) {
  auto window = Make(GetParam());
  EXPECT_EQ(window->minimumSize(), kLeast);
  window->resize(600, 400);
  Pump();
  EXPECT_EQ(window->size(), kLeast);
  window->resize(700, 900);
  Pump();
  EXPECT_EQ(window->size(), QSize(750, 900));
}

// The picker's panels are made when first asked for: made in a window that
// has grown by then, they sit where they would have moved to.
TEST_P(WindowGrowsTest, APickerFirstMadeInAGrownWindowSitsBesideItsButton) {
  auto least = Make(GetParam());
  auto grown = Make(GetParam());
  grown->resize(kLarge);
  Pump();
  const int moved = grown->Picker().im_mainico->x() - least->Picker().im_mainico->x();
  ASSERT_GT(moved, 0);
  for (const char* name : {"pl_main", "pl_formats1", "pl_avi"})
    EXPECT_EQ(grown->Picker().Panel(name)->geometry(),
              least->Picker().Panel(name)->geometry().translated(moved, 0))
        << name;
}

// The picker keeps its size and opens beside its button, the category icon,
// at the list's top; the settings window and About keep their size, centred.
TEST_P(WindowGrowsTest, ThePickerStaysBesideItsButtonAndTheSmallWindowsCentred) {
  auto window = Make(GetParam());
  QWidget* column = window->Picker().Panel("pl_main");
  QWidget* panel = window->Picker().Panel("pl_formats1");
  QWidget* icon = window->Picker().im_mainico;
  const QRect picker = column->geometry();
  const QRect icon_at_least = icon->geometry();
  for (const QSize size : {kLarge, QSize(1900, 560), QSize(760, 1000), kLeast}) {
    window->resize(size);
    Pump();
    const std::string at = std::to_string(size.width()) + "x" + std::to_string(size.height());
    const int moved = icon->x() - icon_at_least.x();
    EXPECT_EQ(column->geometry(), picker.translated(moved, 0)) << at;
    EXPECT_EQ(column->y(), window->lv->y()) << at;
    EXPECT_LT(panel->geometry().right(), icon->x()) << at;
    EXPECT_LT(icon->x() - panel->geometry().right(), 100) << at;  // beside it, not far off
    EXPECT_TRUE(QRect(QPoint(0, 0), size).contains(panel->geometry())) << at;
  }
  window->resize(kLarge);
  Pump();
  const QSize added = kLarge - kLeast;

  TFmAbout& about = window->FmAbout();
  const QSize about_size = about.size();
  about.Prepare(window->state.exe_name);
  EXPECT_EQ(about.pos(), window->geometry().topLeft() +
                             QPoint(160 + added.width() / 2, 100 + added.height() / 2));
  EXPECT_EQ(about.size(), about_size);

  TFmSet& settings = window->FmSet();
  QRect shown;
  QTimer::singleShot(0, &settings, [&] {
    shown = settings.geometry();
    settings.reject();
  });
  settings.Execute(0);
  EXPECT_LE(std::abs(shown.center().x() - window->geometry().center().x()), 2);
  EXPECT_LE(std::abs(shown.center().y() - window->geometry().center().y()), 2);
  EXPECT_LT(shown.width(), kLeast.width());
}

// The size and the maximised state are kept in the settings file.
TEST_P(WindowGrowsTest, TheSizeAndTheMaximisedStateSurviveARestart) {
  const std::string exe = std::string(GetParam()) + "-grown";
  // Larger than the least, and within the screen the tests have.
  const QSize room = QGuiApplication::primaryScreen()->availableGeometry().size();
  const QSize kept = QSize(1000, 700).boundedTo(room - QSize(20, 20));
  ASSERT_GT(kept.height(), kLeast.height());
  {
    auto window = Make(exe);
    window->RealLoadSettings();
    EXPECT_EQ(window->size(), kLeast);  // a first run
    window->resize(kept);
    Pump();
    window->RealSaveSettings();
  }
  EXPECT_EQ(GetPrivateProfileString("window", "width", "", SettingsFileName(exe)),
            std::to_string(kept.width()));
  {
    auto window = Make(exe);
    window->RealLoadSettings();
    Pump();
    EXPECT_EQ(window->size(), kept);
    EXPECT_FALSE(window->isMaximized());
    EXPECT_EQ(window->lv->height(), 333 + kept.height() - kLeast.height());
    window->setWindowState(Qt::WindowMaximized);
    Pump();
    window->RealSaveSettings();
  }
  EXPECT_EQ(GetPrivateProfileString("window", "maximized", "", SettingsFileName(exe)), "1");
  {
    auto window = Make(exe);
    window->RealLoadSettings();
    Pump();
    EXPECT_TRUE(window->isMaximized());
  }
  // A kept size below the least, written by hand, gives the least.
  WritePrivateProfileString("window", "maximized", "0", SettingsFileName(exe));
  WritePrivateProfileString("window", "width", "300", SettingsFileName(exe));
  auto window = Make(exe);
  window->RealLoadSettings();
  Pump();
  EXPECT_EQ(window->size(), QSize(750, kept.height()));
}

// A size kept on a larger screen (2560x1440) opens within the screen the
// window is on now, and so does a window whose place lies off it.
TEST_P(WindowGrowsTest, ASizeKeptOnALargerScreenOpensWithinThisOne) {
  const std::string exe = std::string(GetParam()) + "-moved";
  WritePrivateProfileString("window", "width", "2560", SettingsFileName(exe));
  WritePrivateProfileString("window", "height", "1440", SettingsFileName(exe));
  auto window = Make(exe);
  window->move(3000, 2000);  // where another screen once was
  Pump();
  window->RealLoadSettings();
  Pump();
  const QRect room = window->screen()->availableGeometry();
  EXPECT_TRUE(room.contains(window->frameGeometry()))
      << window->frameGeometry().x() << "," << window->frameGeometry().y() << " "
      << window->frameGeometry().width() << "x" << window->frameGeometry().height();
  EXPECT_GE(window->width(), kLeast.width());
  EXPECT_GE(window->height(), kLeast.height());
  EXPECT_GT(window->width() * window->height(), kLeast.width() * kLeast.height());
}

// The fitting itself: frame, room and the least, as a 1280x800 screen gives
// them; a second screen's room lies beside the first.
TEST(FitToRoom, ASavedFrameFitsTheScreensRoom) {
  const QSize least(754, 544);  // the least window with its frame
  const struct {
    const char* name;
    QRect frame, room, fitted;
  } cases[] = {
      {"2560x1440 kept on a 1280x800 screen", {0, 0, 2560, 1440}, {0, 0, 1280, 800},
       {0, 0, 1280, 800}},
      {"2560x1440 under a panel of 32", {100, 50, 2560, 1440}, {0, 32, 1280, 768},
       {0, 32, 1280, 768}},
      {"a place off the screen", {2000, 900, 800, 600}, {0, 0, 1280, 800}, {480, 200, 800, 600}},
      {"left of the screen", {-500, -40, 800, 600}, {0, 0, 1280, 800}, {0, 0, 800, 600}},
      {"on the screen already", {100, 100, 800, 600}, {0, 0, 1280, 800}, {100, 100, 800, 600}},
      {"a screen smaller than the least", {0, 0, 1024, 768}, {0, 0, 640, 480},
       {0, 0, 754, 544}},
      {"the second screen", {0, 0, 2560, 1440}, {1280, 0, 1920, 1080}, {1280, 0, 1920, 1080}},
  };
  for (const auto& c : cases) EXPECT_EQ(layout::FitToRoom(c.frame, c.room, least), c.fitted) << c.name;
}

}  // namespace
}  // namespace fp
