// The main window applying profiles: lists, Output Size, settings.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "main_window_support.h"
#include "platform/ini_file.h"
#include "platform/program_info.h"
#include "profiles/picker.h"
#include "profiles/profile_table.h"
#include "profiles/settings_file.h"
#include "common/list_rows.h"

namespace fp {
namespace {

using fp::testing::DoubleClickRow;
using fp::testing::ListRow;
using fp::testing::RowCount;

using testing::TRecordingMain;

// A program folder with the real skin and a small catalogue of our own.
class ProfileWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QFile::copy(QString(FP_BIN_DIR) + "/skn.skn", folder_.path() + "/skn.skn");
    std::ofstream qel(folder_.path().toStdString() + "/profiles.qel");
    for (int n = 1; n <= kLastProfile; ++n) {
      qel << "block " << n << "\n";
      // Profile 17 gets "*" for both its sizes and its rates and an audio-only option line. The
      // tests expect this profile to show "No Video" with a disabled size list.
      if (n == 17) {
        qel << "*\n*\n -acodec libmp3lame -f mp3\n";
      } else {
        // Every other block has the same five sizes, five rates and " -f avi". The leading space
        // is kept, because the window copies the option line as it stands into job.format_opt.
        qel << "176x144 320x240 480x320 640x480 1280x720\n300 500 800 1200 1600\n -f avi\n";
      }
    }
  }

  // Each call gives the window a new name by appending the shared counter, so every window reads
  // and writes its own settings file. The name is kept in exe_ so a test can open a second window
  // on the same files. Because TRecordingMain only records LoadSettings, show() reads no settings;
  // a test that needs them calls RealLoadSettings.
  std::unique_ptr<TRecordingMain> Make(const std::string& exe) {
    exe_ = exe + "-" + std::to_string(++counter_);
    auto window = std::make_unique<TRecordingMain>(dialogs_, shell_, exe_, folder_.path());
    window->show();
    return window;
  }

  // Queues one source of 720x576 with a video rate of 1500 and an audio rate of 224, as the size
  // traces below use them. The duration is the caller's, and each row's estimated Output Size
  // appears in column 3.
  void AddRow(TRecordingMain& window, const std::string& duration) {
    TQueueItem item;
    item.source = {"/v/a.avi", "720x576", duration, "1500", "224", ""};
    item.path = item.source.path;
    item.caption = item.shown = "a";
    window.queue.Append(item);
  }

  // Returns every text of a combo box in order, so a whole list can be compared at once.
  QStringList Entries(QComboBox* box) {
    QStringList entries;
    for (int i = 0; i < box->count(); ++i) entries << box->itemText(i);
    return entries;
  }

  // Static and inline, so the numbering carries across fixture instances and test cases and no two
  // windows in one run share a name.
  static inline int counter_ = 0;
  std::string exe_;
  // The program folder handed to each window; it is removed with the fixture.
  QTemporaryDir folder_;
  FakeDialogs dialogs_;
  FakeShell shell_;
};

// A fresh window with one row of an hour. Each profile switch is followed by its lists, its Output
// Size selection and the row's estimate.
TEST_F(ProfileWindowTest, ApplyingAProfileFillsTheListsAndTheOutputSizes) {
  auto window = Make("framepress");
  AddRow(*window, "01:00:00");
  ASSERT_TRUE(window->ApplyProfile(103));
  EXPECT_EQ(window->display_name, "AVI - DivX Movie(*.avi)");
  EXPECT_EQ(window->job.format_opt, " -f avi");
  EXPECT_EQ(Entries(window->cb_size), QStringList({"176x144", "320x240", "480x320", "640x480",
                                                   "1280x720", "The original width and height"}));
  // The fifth entry, 1280x720, is the one selected after applying 103.
  EXPECT_EQ(window->cb_size->currentIndex(), 4);
  EXPECT_EQ(window->cb_videobitrate->currentText(), "The Original Video Quliay");
  EXPECT_EQ(window->cb_audiobitrate->currentText(), "The Original Audio Quliay");
  EXPECT_EQ(window->cb_channel->currentText(), "Stereo");
  // The source's own rates: (1500 + 224) kbit/s over an hour.
  EXPECT_EQ(ListRow(window->lv, 0)->text(3), "739.86MB");

  window->cb_videobitrate->setCurrentIndex(0);  // 720 x 6.25 = 4500
  // 4500 + 224 = 4724 kbit/s over 3600 s gives 2,125,800,000 bytes, and dividing by 1,048,576
  // gives 2027.32MB.
  EXPECT_EQ(ListRow(window->lv, 0)->text(3), "2027.32MB");

  ASSERT_TRUE(window->ApplyProfile(112));
  // Profile 112 has a rate of its own, so the estimate changes and the video rate list is
  // disabled.
  EXPECT_EQ(ListRow(window->lv, 0)->text(3), "597.81MB");
  EXPECT_FALSE(window->cb_videobitrate->isEnabled());
  // The catalogue's size line for 112 is the same five sizes as 103, yet the list holds PAL and
  // NTSC. The window therefore takes this profile's sizes from somewhere other than that line.
  EXPECT_EQ(Entries(window->cb_size), QStringList({"PAL", "NTSC"}));

  // Profile 17 is the audio-only block written by SetUp.
  ASSERT_TRUE(window->ApplyProfile(17));
  EXPECT_EQ(Entries(window->cb_size), QStringList({"No Video"}));
  EXPECT_FALSE(window->cb_size->isEnabled());
  EXPECT_EQ(window->cb_videobitrate->currentText(), "No Video");
  // None of the three switches raised a dialog.
  EXPECT_TRUE(dialogs_.calls.empty());
}

// Choices are kept per profile: leaving 103 and returning restores its size and channel. The last
// choice, saved and read again by a new window, comes back as well.
TEST_F(ProfileWindowTest, ChoicesPerProfileSurviveSwitchesAndRestarts) {
  {
    auto window = Make("framepress");
    // The real loader runs here so the saved choices are read and written through the settings
    // files.
    window->RealLoadSettings();
    ASSERT_TRUE(window->ApplyProfile(103));
    window->cb_size->setCurrentIndex(1);
    window->cb_channel->setCurrentIndex(0);
    ASSERT_TRUE(window->ApplyProfile(27));
    // Profile 27 has no stored choice, so its first size is shown.
    EXPECT_EQ(window->cb_size->currentIndex(), 0);
    ASSERT_TRUE(window->ApplyProfile(103));
    EXPECT_EQ(window->cb_size->currentIndex(), 1);
    EXPECT_EQ(window->cb_channel->currentIndex(), 0);
    window->cb_size->setCurrentIndex(3);  // the current profile's last choice
    // Saved after the change to index 3, so the restart must show 3 and not the 1 restored
    // earlier.
    window->RealSaveSettings();
  }
  // Built directly instead of through Make, which would increment the counter and point at a
  // different settings file.
  auto window = std::make_unique<TRecordingMain>(dialogs_, shell_, exe_, folder_.path());
  window->show();
  window->RealLoadSettings();
  EXPECT_EQ(window->state.applied_profile, 103);
  EXPECT_EQ(window->cb_size->currentIndex(), 3);
}

TEST_F(ProfileWindowTest, SettingsLoadAppliesTheStartupProfileAndReadsTheRest) {
  // With a new, empty settings file, the expectations below are the start-up values for this name:
  // profile 27 in category 1 and finish action 0.
  auto window = Make("my-ipod");
  window->RealLoadSettings();
  EXPECT_EQ(window->state.applied_profile, 27);
  EXPECT_EQ(window->state.selected_profile, 27);
  EXPECT_EQ(window->state.selected_category, 1);
  EXPECT_EQ(window->state.finish_action, 0);
  EXPECT_FALSE(window->state.output_folder.empty());
  // The default output folder ends in a slash and is mirrored in the output field.
  EXPECT_EQ(window->state.output_folder.back(), '/');
  EXPECT_EQ(window->ed_output->text().toStdString(), window->state.output_folder);

  window->state.output_folder = "/out/";
  window->state.finish_action = 1;
  window->video_page = false;
  window->RealSaveSettings();
  // The key names are read as the window writes them, misspellings included. video_page false is
  // stored as "0" under [plane].
  const std::string file = SettingsFileName(exe_);
  EXPECT_EQ(GetPrivateProfileString("output", "path", "", file), "/out/");
  EXPECT_EQ(GetPrivateProfileString("profiles", "FinishSelcet", "", file), "1");
  EXPECT_EQ(GetPrivateProfileString("plane", "video", "", file), "0");
}

// Jobs at once comes back at start; what the file says beyond the machine's
// cores, or below one, is brought within them.
TEST_F(ProfileWindowTest, JobsAtOnceIsKeptWithinTheCores) {
  // The clamp depends on the machine, so the expected values are computed from its core count.
  const int cores = ProcessorCores();
  auto window = Make("jobs-tool");
  window->RealLoadSettings();
  // A new settings file gives one job at a time.
  EXPECT_EQ(window->jobs_at_once, 1);
  window->jobs_at_once = cores + 5;  // as a test may set it: saved within the cores
  window->RealSaveSettings();
  const std::string file = SettingsFileName(exe_);
  // The stored value is min(cores + 5, cores), that is, cores.
  EXPECT_EQ(GetPrivateProfileString("convert", "jobs", "", file), std::to_string(cores));
  // Each pair is the text written to the file and the value a reload must produce. Zero and
  // non-numeric text both come back as 1.
  for (const auto& [stored, read] : std::vector<std::pair<std::string, int>>{
           {"64", cores}, {"0", 1}, {"x", 1}, {std::to_string(cores), cores}}) {
    // The same window reloads after each write, so only the file changes between rounds.
    WritePrivateProfileString("convert", "jobs", stored, file);
    window->RealLoadSettings();
    EXPECT_EQ(window->jobs_at_once, read) << stored;
  }
}

// Profile 103 is applied while the catalogue is present. After the catalogue is removed, a switch
// to 27 must fail with one error naming the file and leave the lists and the applied profile as
// they were.
TEST_F(ProfileWindowTest, AMissingCatalogueIsShownAndChangesNoList) {
  auto window = Make("framepress");
  ASSERT_TRUE(window->ApplyProfile(103));
  const QStringList sizes = Entries(window->cb_size);
  QFile::remove(folder_.path() + "/profiles.qel");
  EXPECT_FALSE(window->ApplyProfile(27));
  ASSERT_EQ(dialogs_.calls.size(), 1u);
  EXPECT_EQ(dialogs_.calls[0].kind, DialogKind::kError);
  EXPECT_NE(dialogs_.calls[0].text.find("profiles.qel"), std::string::npos);
  EXPECT_EQ(Entries(window->cb_size), sizes);
  EXPECT_EQ(window->state.applied_profile, 103);

  // Reloading settings while the catalogue is missing does not take finish action 2 from the file.
  window->state.finish_action = 0;
  WritePrivateProfileString("profiles", "FinishSelcet", "2", SettingsFileName(exe_));
  window->RealLoadSettings();
  EXPECT_EQ(window->state.finish_action, 0);
}

TEST_F(ProfileWindowTest, ADamagedCatalogueIsShownAndChangesNoList) {
  auto window = Make("framepress");
  ASSERT_TRUE(window->ApplyProfile(103));
  const QStringList sizes = Entries(window->cb_size);
  const std::string path = folder_.path().toStdString() + "/profiles.qel";
  // The catalogue is replaced with a short binary string. Its length is passed explicitly so the
  // embedded NUL is written too; the literal alone would stop at it.
  std::ofstream(path, std::ios::binary) << std::string("\x13\x9f\xff garbage\0\n", 13);
  EXPECT_FALSE(window->ApplyProfile(27));
  ASSERT_EQ(dialogs_.calls.size(), 1u);
  EXPECT_EQ(dialogs_.calls[0].kind, DialogKind::kError);
  EXPECT_NE(dialogs_.calls[0].text.find(path), std::string::npos) << dialogs_.calls[0].text;
  EXPECT_NE(dialogs_.calls[0].text.find("line 1"), std::string::npos) << dialogs_.calls[0].text;
  EXPECT_EQ(Entries(window->cb_size), sizes);
  EXPECT_EQ(window->state.applied_profile, 103);
}

// At start-up a catalogue cut inside an option line is told, naming the
// last profile that came through whole, and no profile is applied.
TEST_F(ProfileWindowTest, ACutCatalogueAtStartUpIsToldNamingTheLastCompleteProfile) {
  // The whole catalogue is read into memory so it can be written back cut short.
  const std::string path = folder_.path().toStdString() + "/profiles.qel";
  std::string whole;
  {
    std::ifstream file(path, std::ios::binary);
    whole.assign(std::istreambuf_iterator<char>(file), {});
  }
  // Cut after " -f " in the option line of profile 103, the start-up one.
  size_t cut = 0;
  for (int line = 1; line < 4 * 103; ++line) cut = whole.find('\n', cut) + 1;
  // cut + 4 keeps the four characters " -f " of " -f avi", so the file ends inside the option
  // line.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << whole.substr(0, cut + 4);
  auto window = Make("framepress");
  // Written after Make, whose show() read no settings, so the coming load takes 103 as the
  // start-up profile.
  WritePrivateProfileString("profiles", "selcetsubindex", "103", SettingsFileName(exe_));
  // Clears any dialog raised so far, so only the load's own dialogs remain.
  dialogs_.calls.clear();
  window->RealLoadSettings();  // (the folder has no picker images: told first)
  // Other dialogs can come before it, so the catalogue error is checked as the last call.
  ASSERT_FALSE(dialogs_.calls.empty());
  EXPECT_EQ(dialogs_.calls.back().kind, DialogKind::kError);
  EXPECT_EQ(dialogs_.calls.back().text,
            "The profile catalogue \"" + path +
                "\" is damaged: it ends inside the block of profile 103; the last complete "
                "profile is 102 (AVI - H264 Movie(*.avi)).");
  // Nothing is applied: the applied profile stays 0 and the option line stays empty.
  EXPECT_EQ(window->state.applied_profile, 0);
  EXPECT_EQ(window->job.format_opt, "");
}

// A save whose files cannot be written warns once, naming the settings file, and later failing
// saves stay silent.
TEST_F(ProfileWindowTest, ASaveThatFailsIsToldOnceWhenItFails) {
  auto window = Make("framepress");
  window->RealLoadSettings();
  dialogs_.calls.clear();
  // A folder in the settings file's place cannot be replaced.
  const std::string settings = IniPath(SettingsFileName(exe_));
  const std::string choices = IniPath(ProfileSettingsFileName(exe_));
  QDir().mkpath(QString::fromStdString(settings));
  // The choices file is removed first, because mkpath leaves an existing file in place and would
  // then make no directory.
  QFile::remove(QString::fromStdString(choices));
  QDir().mkpath(QString::fromStdString(choices));
  window->RealSaveSettings();
  // A single warning covers both failed files.
  ASSERT_EQ(dialogs_.calls.size(), 1u);
  EXPECT_EQ(dialogs_.calls[0].kind, DialogKind::kWarning);
  EXPECT_NE(dialogs_.calls[0].text.find(settings), std::string::npos) << dialogs_.calls[0].text;
  // The next saves fail as well, and are not told again.
  ASSERT_TRUE(window->ApplyProfile(27));
  window->RealSaveSettings();
  int warnings = 0;
  for (const DialogCall& call : dialogs_.calls) warnings += call.kind == DialogKind::kWarning;
  EXPECT_EQ(warnings, 1);
  // The directories are removed so they do not outlive the test.
  QDir(QString::fromStdString(settings)).removeRecursively();
  QDir(QString::fromStdString(choices)).removeRecursively();
}

// Row 1's frame size cannot be parsed. The refresh it triggers raises an error, while row 0 keeps
// an estimate built from its own size.
TEST_F(ProfileWindowTest, AFrameSizeThatIsNotANumberStopsTheRefreshWithAnError) {
  auto window = Make("framepress");
  AddRow(*window, "00:10:00");
  AddRow(*window, "00:10:00");
  window->queue.Edit(1).source.frame_size = "720xabc";
  ASSERT_TRUE(window->ApplyProfile(103));
  window->cb_videobitrate->setCurrentIndex(0);
  // Index 5 is the last entry, the source's own width and height, so each row is estimated from
  // its own frame.
  window->cb_size->setCurrentIndex(5);  // the source's own size
  // The error comes from row 1's unparsable frame size during this refresh.
  EXPECT_EQ(dialogs_.calls.back().kind, DialogKind::kError);
  EXPECT_EQ(ListRow(window->lv, 0)->text(3), "273.51MB");  // (576 x 6.25 + 224) x 600 s
}

}  // namespace
}  // namespace fp

namespace fp {
namespace {

// A full TFmMain on the build folder, whose skin and picker images are real, so the picker really
// opens and closes.
TEST(MainWindowPicker, OpensFromTheSkinAndClosesOnAPressOnTheList) {
  FakeDialogs dialogs;
  FakeShell shell;
  TFmMain window({dialogs, shell, FP_BIN_DIR, "picker-window-test"});
  window.show();
  // On failure the stream prints the first dialog's text.
  ASSERT_TRUE(dialogs.calls.empty()) << dialogs.calls[0].text;
  // The list is shown explicitly because the window keeps it hidden at start, and the clicks below
  // go to its viewport.
  window.lv->show();
  // A first run starts in MP4 H.264, and the picker opens on its page.
  EXPECT_EQ(window.state.applied_profile, kFirstRunProfile);
  window.RunCommand("profiles");
  // The first-run profile opens the picker on pl_formats1.
  EXPECT_TRUE(window.Picker().Panel("pl_formats1")->isVisible());
  // A press on the list closes the picker opened above, before profile 1 is applied directly.
  QTest::mouseClick(window.lv->viewport(), Qt::LeftButton);
  ASSERT_TRUE(window.ApplyProfile(1));
  window.RunCommand("profiles");
  EXPECT_TRUE(window.Picker().IsOpen());
  // With profile 1 applied, the picker opens on pl_video1.
  EXPECT_TRUE(window.Picker().Panel("pl_video1")->isVisible());
  // Hovering an entry alone moves selected_profile.
  QTest::mouseMove(window.Picker().Entry(6));
  EXPECT_EQ(window.state.selected_profile, 6);
  QTest::mouseClick(window.lv->viewport(), Qt::LeftButton);
  EXPECT_FALSE(window.Picker().IsOpen());
  // Closing by a press elsewhere returns the selection to the applied profile.
  EXPECT_EQ(window.state.selected_profile, 1);  // the hovered entry was not applied

  window.RunCommand("profiles");
  QTest::mouseMove(window.Picker().Entry(7));
  // The entry is hovered before it is clicked, as a real pointer would do.
  QTest::mouseClick(window.Picker().Entry(7), Qt::LeftButton);
  EXPECT_FALSE(window.Picker().IsOpen());
  EXPECT_EQ(window.state.applied_profile, 7);
  EXPECT_EQ(window.display_name, "WMV-Windows Media Video(*.wmv)");

  // While converting, the command shows a message and leaves the picker closed.
  window.state.converting = true;
  window.RunCommand("profiles");
  EXPECT_FALSE(window.Picker().IsOpen());
  EXPECT_EQ(dialogs.calls.back().text, "Please first stop convert!");
}

// Only a click chooses: the entry under the pointer is neither estimated
// with nor stored, whichever way the picker or the window closes.
TEST(MainWindowPicker, PointingIsNotChoosing) {
  // The picker can be open when the window or the session ends; each way of ending is tried in
  // turn.
  enum class TEnd { kCloseWindow, kEscapeThenClose, kSessionEnd };
  for (TEnd end : {TEnd::kCloseWindow, TEnd::kEscapeThenClose, TEnd::kSessionEnd}) {
    // The number labels the failure trace and the settings file name.
    const int number = static_cast<int>(end);
    SCOPED_TRACE(number);
    // The process id keeps the settings files of separate test processes apart.
    const std::string exe =
        "picker-pointing-" + std::to_string(::getpid()) + "-" + std::to_string(number);
    FakeDialogs dialogs;
    FakeShell shell;
    // A real TFmMain, so closing and session end run its own save.
    auto window = std::make_unique<TFmMain>(TServices{dialogs, shell, FP_BIN_DIR, exe});
    window->show();
    ASSERT_EQ(window->state.applied_profile, kFirstRunProfile);
    ASSERT_TRUE(window->ApplyProfile(1));
    window->lv->show();
    TQueueItem item;
    item.source = {"/v/a.avi", "720x576", "00:10:00", "1500", "224", ""};
    item.caption = item.shown = "a";
    window->queue.Append(item);
    // Reads row 0's estimated Output Size each time it is called.
    const auto size = [&] { return ListRow(window->lv, 0)->text(3); };
    window->cb_videobitrate->setCurrentIndex(0);
    const QString first = size();
    window->cb_videobitrate->setCurrentIndex(1);
    // The video rate choice must change the estimate, so the equality check below can tell which
    // profile was used.
    ASSERT_NE(size(), first);

    // The picker is open and pointing at profile 112 when each ending starts.
    window->RunCommand("profiles");
    QTest::mouseMove(window->Picker().Entry(3));    // opens the MPEG sub-panel
    QTest::mouseMove(window->Picker().Entry(112));  // Video CD, a rate of its own
    ASSERT_EQ(window->state.selected_profile, 112);
    // The estimate is recomputed while 112 is only hovered and must still be profile 1's.
    window->cb_videobitrate->setCurrentIndex(0);
    EXPECT_EQ(size().toStdString(), first.toStdString())
        << "estimated with the entry under the pointer";

    switch (end) {
      case TEnd::kCloseWindow:
        // Nothing is playing or converting, so the close goes through.
        EXPECT_TRUE(window->close());
        break;
      case TEnd::kEscapeThenClose:
        // Escape closes the picker and its MPEG sub-panel and returns the selection to 1 before
        // the close.
        QTest::keyClick(window->lv, Qt::Key_Escape);
        EXPECT_FALSE(window->Picker().IsOpen());
        EXPECT_FALSE(window->Picker().Panel("pl_mpeg")->isVisible());
        EXPECT_EQ(window->state.selected_profile, 1);
        EXPECT_TRUE(window->close());
        break;
      case TEnd::kSessionEnd:
        window->SessionEnding();
        break;
    }
    // Whichever way it ended, the saved selection is profile 1.
    EXPECT_EQ(window->state.selected_profile, 1);
    const std::string settings = SettingsFileName(exe);
    EXPECT_EQ(GetPrivateProfileString("profiles", "selcetsubindex", "", settings), "1");
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.calls[0].text;
    // The window is destroyed first so it can write nothing after its files are removed.
    window.reset();
    // These files are not inside a temporary folder, so they are removed by hand.
    std::filesystem::remove(IniPath(settings));
    std::filesystem::remove(IniPath(ProfileSettingsFileName(exe)));
  }
}

}  // namespace
}  // namespace fp
