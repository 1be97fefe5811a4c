// Every text of every window shows whole: the tour of the windows and their
// states, walked with the check that finds cut texts; the check itself; and
// the secondary windows a person reads (About, the folder chooser, the file
// dialog that keeps the desktop's look).
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include "main_window_support.h"
#include "platform/qt_dialogs.h"
#include "profiles/profile_table.h"
#include "skin/skin_object.h"
#include "skin/skin_paint.h"
#include "tour/text_fit.h"
#include "tour/window_tour.h"
#include "ui/fm_about.h"
#include "ui/fm_dir.h"

namespace fp {
namespace {

// At the main window's least size and made larger.
class ReadableAtSize : public ::testing::TestWithParam<QSize> {};

// Each test below runs once at tour::kLeastSize and once at tour::kLargeSize, so a text that fits
// only when the window is larger is caught at the least size.
INSTANTIATE_TEST_SUITE_P(Sizes, ReadableAtSize,
                         ::testing::Values(tour::kLeastSize, tour::kLargeSize),
                         [](const auto& info) {
                           // The suffix is built from the size, giving names of the form
                           // "At<width>x<height>", which keeps the parameterised names readable
                           // and unique per size.
                           return "At" + std::to_string(info.param.width()) + "x" +
                                  std::to_string(info.param.height());
                         });

// One walk visits every scene the tour knows. Each scene's name is recorded and its cut texts are
// gathered under "scene: text" so one failure lists them all. If Walk itself fails, its reason
// comes back through why and the test stops there.
TEST_P(ReadableAtSize, EveryWindowInEveryStateShowsItsTextsWhole) {
  QStringList scenes, cuts;
  QString why;
  ASSERT_TRUE(tour::Walk(
      [&](const QString& scene, QWidget* window) {
        scenes << scene;
        // Only the main window is held to the test's size; qobject_cast gives null for the
        // secondary windows, which keep their own sizes.
        if (auto* main = qobject_cast<TFmMain*>(window)) {
          EXPECT_EQ(main->size(), GetParam()) << scene.toStdString();
        }
        for (const QString& cut : tour::CutTexts(window)) cuts << scene + ": " + cut;
      },
      &why, GetParam()))
      << why.toStdString();
  // A tour that skipped windows would find no cut texts there and pass for nothing, so every named
  // scene must have been reached.
  for (const char* scene : {"file-list", "file-picker-102", "file-converting", "file-failed",
                            "settings", "about", "folder-chooser", "dvd-titles", "dvd-chapters"})
    EXPECT_TRUE(scenes.contains(QLatin1String(scene))) << scene;
  EXPECT_TRUE(cuts.isEmpty()) << cuts.join('\n').toStdString();
}

// Profile numbers can have gaps, where ProfileDisplayName gives null; those are skipped. The
// ASSERT stops at the first profile that cannot be applied, since its cut texts would mean
// nothing.
TEST(Readable, EveryProfileShowsItsNameAndListsWhole) {
  FakeDialogs dialogs;
  FakeShell shell;
  testing::TRecordingMain window(dialogs, shell, "framepress");
  window.show();
  for (int n = kFirstProfile; n <= kLastProfile; ++n) {
    if (!ProfileDisplayName(n)) continue;
    ASSERT_TRUE(window.ApplyProfile(n));
    const QStringList cuts = tour::CutTexts(&window);
    EXPECT_TRUE(cuts.isEmpty()) << n << ": " << cuts.join('\n').toStdString();
  }
}

// Where a name is broken into lines, each break falls between words (after a
// space, a hyphen or a slash, before a bracket): never inside one, as in
// "H." and "264", at any width the name box
// may have, even where the name is cut short with "…".
TEST(Readable, ProfileNamesWrapBetweenWordsOnly) {
  FakeDialogs dialogs;
  FakeShell shell;
  testing::TRecordingMain window(dialogs, shell, "framepress");
  const auto* object = dynamic_cast<const skin::TSkinObject*>(window.held.profilestext);
  const skin::TLook& look = object->Def().looks.normal;
  const QRect box = skin::TextBox(look, object->Rect());
  for (int n = kFirstProfile; n <= kLastProfile; ++n) {
    const char* name = ProfileDisplayName(n);
    if (!name) continue;
    const QString text = QString::fromUtf8(name);
    // Three widths are tried: the full box, three quarters and half, with integer division, so a
    // box 201 wide gives 201, 150 and 100.
    for (const int width : {box.width(), box.width() * 3 / 4, box.width() / 2}) {
      const QStringList lines =
          skin::FitText(look, text, width, box.height()).text.split(QLatin1Char('\n'));
      // at is the index in the name where the next shown line must begin.
      qsizetype at = 0;
      for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        // From a line ending in "…" on, the lines no longer match the name character for
        // character.
        if (line.endsWith(QChar(0x2026))) break;  // cut short: the rest is not shown
        while (at < text.size() && text[at] == QLatin1Char(' ')) ++at;
        // Each line must be exactly the next slice of the name, so the fitter may only split the
        // name, never change or reorder it.
        ASSERT_EQ(text.mid(at, line.size()), line) << name << " at width " << width;
        at += line.size();
        // The last line has no break after it to judge.
        if (i + 1 == lines.size()) break;
        // A break is allowed at the end of the name, before a space or "(", or after "-" or "/".
        // Splitting "H.264" after "H." leaves '2' next and '.' before it, and fails.
        const bool between_words = at >= text.size() || text[at] == QLatin1Char(' ') ||
                                   text[at] == QLatin1Char('(') ||
                                   text[at - 1] == QLatin1Char('-') ||
                                   text[at - 1] == QLatin1Char('/');
        EXPECT_TRUE(between_words) << name << " breaks after \"" << line.toStdString()
                                   << "\" at width " << width;
      }
    }
  }
}

// A name too long even for three lines ends with "…" and is told whole on hover.
TEST(Readable, ASkinTextCutShortIsToldWholeAsATooltip) {
  FakeDialogs dialogs;
  FakeShell shell;
  testing::TRecordingMain window(dialogs, shell, "framepress");
  const QString longest = QStringLiteral(
      "A profile whose name goes on and on well past any room "
      "the window could give it(*.mkv)");
  // The tooltip must hold the whole name, since the box shows only its start.
  window.held.SetProfileText(longest);
  EXPECT_EQ(window.Skin1->ToolTipOf(window.held.profilestext), longest);
  const auto* object = dynamic_cast<const skin::TSkinObject*>(window.held.profilestext);
  const skin::TLook& look = object->Def().looks.normal;
  const QRect box = skin::TextBox(look, object->Rect());
  // The name is fitted into the same box the window uses, so the check sees what is painted.
  const skin::TFittedText shown = skin::FitText(look, longest, box.width(), box.height());
  EXPECT_TRUE(shown.text.endsWith(QChar(0x2026))) << shown.text.toStdString();
  // Cutting the text short, not shrinking the font below the readable least, is what keeps the
  // name within the box.
  EXPECT_GE(shown.font.pixelSize(), tour::kSmallestReadablePixels);

  // A name that fits has no tooltip, so an empty one marks text that is shown whole.
  window.held.SetProfileText(QStringLiteral("MKV Movie(*.mkv)"));
  EXPECT_EQ(window.Skin1->ToolTipOf(window.held.profilestext), QString());
}

// The check finds what a person would miss, and lets a tooltip tell the rest.
TEST(Readable, TheCheckFindsCutTextsUnlessATooltipTellsThem) {
  QWidget window;
  window.resize(400, 200);
  // The trailing space and 14px of side padding leave 60 - 28 = 32 pixels for the text, too few
  // for it.
  auto* button = new QPushButton(QStringLiteral("Contact us "), &window);
  button->setStyleSheet(QStringLiteral("padding: 4px 14px"));
  button->setGeometry(0, 0, 60, 25);
  auto* label =
      new QLabel(QStringLiteral("Open the target folder after converting finished"), &window);
  label->setGeometry(0, 30, 120, 20);
  auto* box = new QComboBox(&window);
  box->addItems({QStringLiteral("The Original Video Quliay"), QStringLiteral("Low")});
  box->setGeometry(0, 60, 90, 22);
  window.show();

  QStringList cuts = tour::CutTexts(&window);
  // The button, the label and the combo box are each cut, and the button comes first in the list.
  ASSERT_EQ(cuts.size(), 3) << cuts.join('\n').toStdString();
  EXPECT_TRUE(cuts[0].contains("Contact us")) << cuts[0].toStdString();

  // The button is made wide enough, while the other two keep their size and only gain tooltips.
  // The check must then accept all three.
  button->resize(140, 25);
  label->setToolTip(label->text());
  box->setToolTip(box->currentText());
  cuts = tour::CutTexts(&window);
  EXPECT_TRUE(cuts.isEmpty()) << cuts.join('\n').toStdString();
}

TEST(Readable, AboutTellsTheVersionsFoundAtRunTime) {
  FakeShell shell;
  FakeDialogs dialogs;
  TFmAbout about(shell, dialogs);
  about.Prepare("framepress");
  QStringList texts;
  // Only label texts are searched, so a version must appear in a label to count.
  for (const QLabel* label : about.findChildren<QLabel*>()) texts << label->text();
  const QString all = texts.join('\n');
  // qVersion() gives the Qt version at run time, not the one built against.
  for (const QString& part :
       {QString::fromLatin1(qVersion()), QStringLiteral("FFmpeg"), QStringLiteral("libdvdread"),
        QStringLiteral("libmpv"), QStringLiteral("Version "), QStringLiteral("License")})
    EXPECT_TRUE(all.contains(part)) << part.toStdString() << " in\n" << all.toStdString();
}

TEST(Readable, TheOpenFileDialogKeepsTheDesktopLook) {
  QWidget styled;
  styled.setStyleSheet(QStringLiteral("QPushButton { background: blue; color: grey; }"));
  // The dialog has no parent widget and is application modal, so the style sheet of styled cannot
  // reach it, yet it still blocks the whole program.
  const auto dialog = QtDialogs::MakeOpenDialog(&styled, "", "All files (*)", "/", true);
  EXPECT_EQ(dialog->parentWidget(), nullptr);
  EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
  // A native dialog has no Qt buttons to inspect, so the Qt widget dialog is forced.
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->show();
  // QStyleSheetStyle is the style Qt puts on widgets under a style sheet; no button may carry it.
  for (const QPushButton* button : dialog->findChildren<QPushButton*>())
    EXPECT_STRNE(button->style()->metaObject()->className(), "QStyleSheetStyle");
}

// Runs action once the modal window is up.
void WhenShown(QWidget* window, std::function<void()> action) {
  // A zero timer fires once the modal dialog's event loop runs. Until the window shows, it queues
  // itself again. Using window as the timer's context drops the call if the window is destroyed.
  QTimer::singleShot(0, window, [window, action] {
    if (!window->isVisible()) return WhenShown(window, action);
    action();
  });
}

// Choose blocks until the dialog closes, so the clicks are queued before it is called.
TEST(Readable, TheFolderChooserStartsAtItsFolderAndTakesATypedPath) {
  QTemporaryDir start, typed;
  TFmDir fm_dir;
  WhenShown(&fm_dir, [&] {
    EXPECT_EQ(fm_dir.ed_path->text(), start.path());
    EXPECT_TRUE(fm_dir.ShellTreeView1->rootIsDecorated());
    // Choosing a folder that does not exist must leave the dialog open.
    fm_dir.ed_path->setText(typed.path() + "/no such folder");
    fm_dir.btn_ok->click();  // stays open
    EXPECT_TRUE(fm_dir.isVisible());
    fm_dir.ed_path->setText(typed.path() + "/");
    fm_dir.btn_ok->click();
  });
  // The path was typed with a trailing "/", yet the result is the bare path.
  EXPECT_EQ(fm_dir.Choose("Output Directory", start.path().toStdString()),
            typed.path().toStdString());

  WhenShown(&fm_dir, [&] {
    fm_dir.btn_home->click();
    EXPECT_EQ(fm_dir.ed_path->text(), QDir::homePath());
    fm_dir.btn_cancel->click();
  });
  // Cancel gives an empty string.
  EXPECT_EQ(fm_dir.Choose("File Directory", start.path().toStdString()), "");
  EXPECT_GT(fm_dir.maximumWidth(), fm_dir.minimumWidth());  // can be resized
}

}  // namespace
}  // namespace fp
