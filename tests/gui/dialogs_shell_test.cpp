/*
 * Tests for the dialog and shell seams and for their real Qt implementations. FakeDialogs records
 * each call as a DialogCall and answers from a separate queue per kind of dialog, falling back to
 * No or cancel once a queue is empty. FakeShell records each action as one string. QtDialogs,
 * QtShell and TCountdownBox run for real, except that the power-off command is replaced. Because
 * exec and the message boxes block until they close, these tests schedule a zero-delay timer
 * before opening a box; the timer fires inside the box's event loop and reads or closes it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTreeView>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "common/fake_dialogs.h"
#include "common/fake_shell.h"
#include "platform/countdown_box.h"
#include "platform/qt_dialogs.h"
#include "platform/qt_shell.h"
#include "sources/file_sources.h"

namespace fp {
namespace {

using Paths = std::vector<std::string>;

// Calls go through the IDialogs interface, as the window makes them.
TEST(FakeDialogsTest, RecordsEveryCallInOrder) {
  FakeDialogs dialogs;
  QWidget window;
  IDialogs& d = dialogs;
  d.Warning(&window, "", "Please first stop play!");
  d.Information(nullptr, "Framepress", "Please first stop converting!");
  d.Error(&window, "", "Cannot open profiles.qel");
  d.Confirm(&window, "", "Are you sure?");
  d.OpenFiles(&window, "Open", "Videos (*.avi *.mpg);;All files (*)", "/home/u", true);
  d.ChooseFolder(nullptr, "Output Directory", "/home/u/Videos");

  // Fields left out keep their defaults, so a call made with an empty title and no parent matches
  // an entry that names neither.
  const std::vector<DialogCall> want = {
      {.kind = DialogKind::kWarning, .text = "Please first stop play!", .parent = &window},
      {.kind = DialogKind::kInformation,
       .title = "Framepress",
       .text = "Please first stop converting!"},
      {.kind = DialogKind::kError, .text = "Cannot open profiles.qel", .parent = &window},
      {.kind = DialogKind::kConfirm, .text = "Are you sure?", .parent = &window},
      {.kind = DialogKind::kOpenFiles,
       .title = "Open",
       .filter = "Videos (*.avi *.mpg);;All files (*)",
       .start_folder = "/home/u",
       .multiple = true,
       .parent = &window},
      {.kind = DialogKind::kChooseFolder,
       .title = "Output Directory",
       .start_folder = "/home/u/Videos"},
  };
  EXPECT_EQ(dialogs.calls, want);
}

// Each queue is used in order: three queued Confirms answer the first three calls, and the fourth
// falls back to No; queued files come back in the order given, not sorted.
TEST(FakeDialogsTest, AnswersFromTheQueueThenTheSafeChoice) {
  FakeDialogs d;
  d.AnswerConfirm(true);
  d.AnswerConfirm(false);
  d.AnswerConfirm(true);
  d.AnswerOpenFiles({"/v/b.avi", "/v/a.avi"});
  d.AnswerChooseFolder("/media/dvd");
  // std::nullopt queues a cancel, which is used up like any other answer.
  d.AnswerChooseFolder(std::nullopt);
  // AllAnswersUsed stays false while any queue still holds an answer.
  EXPECT_FALSE(d.AllAnswersUsed());

  EXPECT_TRUE(d.Confirm(nullptr, "", "1"));
  EXPECT_FALSE(d.Confirm(nullptr, "", "2"));
  EXPECT_TRUE(d.Confirm(nullptr, "", "3"));
  EXPECT_FALSE(d.Confirm(nullptr, "", "no answer left: No"));

  EXPECT_EQ(d.OpenFiles(nullptr, "", "", "", true), (Paths{"/v/b.avi", "/v/a.avi"}));
  EXPECT_EQ(d.OpenFiles(nullptr, "", "", "", true), Paths{}) << "no answer left: cancel";

  EXPECT_EQ(d.ChooseFolder(nullptr, "", ""), "/media/dvd");
  EXPECT_EQ(d.ChooseFolder(nullptr, "", ""), std::nullopt) << "queued cancel";
  EXPECT_EQ(d.ChooseFolder(nullptr, "", ""), std::nullopt) << "no answer left: cancel";

  EXPECT_TRUE(d.AllAnswersUsed());
  // 4 Confirm, 2 OpenFiles and 3 ChooseFolder calls make 9; calls answered by a fallback are
  // recorded too.
  EXPECT_EQ(d.calls.size(), 9u);
}

TEST(FakeDialogsTest, AnswerQueuesAreKeptApart) {
  // A queued folder must not answer a file dialog, nor a Yes a folder chooser.
  FakeDialogs d;
  d.AnswerChooseFolder("/x");
  d.AnswerConfirm(true);
  // The queued folder does not answer the file dialog, which falls back to an empty list; the
  // folder stays queued for ChooseFolder.
  EXPECT_EQ(d.OpenFiles(nullptr, "", "", "", false), Paths{});
  EXPECT_EQ(d.ChooseFolder(nullptr, "", ""), "/x");
  EXPECT_TRUE(d.Confirm(nullptr, "", ""));
}

TEST(FakeShellTest, RecordsEveryActionInOrder) {
  FakeShell shell;
  IShell& s = shell;
  s.OpenFolder("/home/u/Videos/");
  s.OpenPage("https://example.org/contact");
  s.PowerOff();
  s.OpenFolder("/x");
  // Each action is "Name:argument", or the bare name when there is no argument.
  EXPECT_EQ(shell.calls, (std::vector<std::string>{"OpenFolder:/home/u/Videos/",
                                                   "OpenPage:https://example.org/contact",
                                                   "PowerOff", "OpenFolder:/x"}));
}

// The countdown counts against its clock (a second of 20 ms here), then
// gives Accepted; Cancel, Escape or closing give Rejected at once.
TEST(CountdownBoxTest, RunsOutOrIsCancelled) {
  // The box calls text_of with the seconds left each time its label changes.
  const auto text_of = [](int left) { return QStringLiteral("off in %1 s").arg(left); };
  QStringList seen;
  {
    // 3 seconds of 20 ms each: the box runs out after about 60 ms.
    TCountdownBox box(nullptr, "", text_of, 3, 20);
    EXPECT_EQ(box.Text()->text(), "off in 3 s");
    EXPECT_TRUE(box.CancelButton()->isDefault());
    QTimer watch;
    // The 1 ms watch samples the label while exec runs and keeps only changes, one entry per value
    // shown.
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (seen.isEmpty() || seen.back() != box.Text()->text()) seen << box.Text()->text();
    });
    watch.start(1);
    EXPECT_EQ(box.exec(), QDialog::Accepted);
    EXPECT_EQ(box.SecondsLeft(), 0);
    EXPECT_EQ(box.Text()->text(), "off in 0 s");
  }
  ASSERT_FALSE(seen.isEmpty());
  EXPECT_EQ(seen.front(), "off in 3 s");
  // The labels are compared as text, which orders them by count here because every count is a
  // single digit.
  for (int i = 1; i < seen.size(); ++i) EXPECT_LT(seen[i], seen[i - 1]) << "it counts down";

  enum class TWay { kCancel, kEscape, kClose };
  for (TWay way : {TWay::kCancel, TWay::kEscape, TWay::kClose}) {
    // Without a clock argument, a second is a real second.
    TCountdownBox box(nullptr, "", text_of, 60);  // a real minute: it must never run out here
    // The timer fires once exec has started its loop, so the action reaches the open box.
    QTimer::singleShot(0, &box, [&] {
      if (way == TWay::kCancel) QTest::mouseClick(box.CancelButton(), Qt::LeftButton);
      if (way == TWay::kEscape) QTest::keyClick(&box, Qt::Key_Escape);
      if (way == TWay::kClose) box.close();
    });
    EXPECT_EQ(box.exec(), QDialog::Rejected) << static_cast<int>(way);
    // No second has passed, so the count is where it started.
    EXPECT_EQ(box.SecondsLeft(), 60);
  }
}

// A refusal by the system is given back as the system said it; the real
// power-off command is never run here.
TEST(QtShellTest, APowerOffTheSystemRefusesIsTold) {
  QtShell shell;
  // With a command that fails, its stderr text is what PowerOff returns.
  shell.power_off_command = {"sh", "-c",
                             "echo 'Failed to power off system via logind: Access denied' >&2; "
                             "exit 1"};
  EXPECT_EQ(shell.PowerOff(), "Failed to power off system via logind: Access denied");
  shell.power_off_command = {"sh", "-c", "exit 3"};
  // Without stderr text, the message names the program and its exit status.
  EXPECT_EQ(shell.PowerOff(), "sh ended with status 3");
  shell.power_off_command = {"/nonexistent/systemctl", "poweroff"};
  // A program that cannot be started is named by its path.
  EXPECT_EQ(shell.PowerOff(), "/nonexistent/systemctl could not be started");
  shell.power_off_command = {"true"};
  // Success gives an empty string.
  EXPECT_EQ(shell.PowerOff(), "");
}

// The box that lists the files an add left out stays within the screen for
// 300 files: the list scrolls. A short message is an ordinary message box.
TEST(QtDialogsTest, ALongListScrollsWithinTheScreen) {
  // 300 entries make a message too tall for any screen unless it scrolls.
  std::vector<TNotAdded> missed;
  for (int i = 0; i < 300; ++i)
    missed.push_back({"/home/u/Videos/broken " + std::to_string(i) + ".avi",
                      "it holds no video or audio that can be converted"});
  QWidget window;
  window.resize(750, 540);
  window.show();
  // The box must fit in the screen's available area, which leaves out panels.
  const QRect room = window.screen()->availableGeometry();
  struct TSeen {
    QRect frame;
    bool scrolls = false;
    QString heading, last_line;
    bool plain_box = false;
  };
  const auto show = [&](const std::string& text) {
    TSeen seen;
    // Information blocks, so this timer runs inside the box's loop, records what it sees and
    // closes it with Return.
    QTimer::singleShot(0, &window, [&] {
      QWidget* box = QApplication::activeModalWidget();
      // With no modal box, seen keeps its defaults and the checks below fail.
      if (!box) return;
      seen.frame = box->frameGeometry();
      seen.plain_box = qobject_cast<QMessageBox*>(box) != nullptr;
      // The long form is found by the object name of its text area.
      if (auto* list = box->findChild<QPlainTextEdit*>("long_message_text")) {
        // A scroll bar maximum above zero means the text is taller than its view.
        seen.scrolls = list->verticalScrollBar()->maximum() > 0;
        seen.last_line = list->document()->lastBlock().text();
      }
      // The heading is taken from the last label with text.
      if (!seen.plain_box)
        for (QLabel* l : box->findChildren<QLabel*>())
          if (!l->text().isEmpty()) seen.heading = l->text();
      QTest::keyClick(box, Qt::Key_Return);
    });
    QtDialogs().Information(&window, "", text);
    return seen;
  };
  const TSeen long_box = show(NotAddedText(missed));
  EXPECT_FALSE(long_box.plain_box);
  EXPECT_TRUE(long_box.scrolls);
  EXPECT_LE(long_box.frame.height(), room.height());
  EXPECT_LE(long_box.frame.width(), room.width());
  EXPECT_EQ(long_box.heading, "These files were not added:");
  EXPECT_EQ(long_box.last_line.trimmed(), "it holds no video or audio that can be converted");

  // A single entry gives a short text, which is shown as a plain QMessageBox.
  const TSeen short_box = show(NotAddedText({missed.front()}));
  EXPECT_TRUE(short_box.plain_box);
  EXPECT_LE(short_box.frame.height(), room.height());
}

// After a box, the keyboard is back where it was, not in the first field of
// the window with its text selected.
TEST(QtDialogsTest, FocusGoesBackWhereItWasAfterABox) {
  QWidget window;
  window.resize(400, 300);
  // The line edit is made first, so it is the window's first field, the one the test checks is not
  // given the keyboard with its text selected.
  auto* field = new QLineEdit(QStringLiteral("/home/u/Videos/"), &window);
  auto* list = new QTreeView(&window);
  list->move(0, 40);
  window.show();
  window.activateWindow();
  // Focus is only reported in an active window, so the test waits until the window is active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  list->setFocus(Qt::MouseFocusReason);
  ASSERT_EQ(QApplication::focusWidget(), list);
  for (int kind = 0; kind < 3; ++kind) {
    QTimer::singleShot(0, &window, [] {
      if (QWidget* box = QApplication::activeModalWidget()) QTest::keyClick(box, Qt::Key_Escape);
    });
    if (kind == 0) QtDialogs().Error(&window, "", "Cannot open file \"profiles.qel\".");
    if (kind == 1) QtDialogs().Warning(&window, "", "Please first stop play!");
    if (kind == 2) QtDialogs().Confirm(&window, "", "Are you sure?");
    // The short wait lets focus events that are delivered late arrive before the check.
    QTest::qWait(20);
    EXPECT_EQ(window.focusWidget(), list) << kind;
    EXPECT_FALSE(field->hasSelectedText()) << kind;
  }
  // Where nothing had the keyboard (a click on the skin), nothing gets it.
  list->clearFocus();
  // With no widget holding the keyboard, the box must not hand it to the field.
  ASSERT_EQ(QApplication::focusWidget(), nullptr);
  QTimer::singleShot(0, &window, [] {
    if (QWidget* box = QApplication::activeModalWidget()) QTest::keyClick(box, Qt::Key_Escape);
  });
  QtDialogs().Error(&window, "", "Cannot open file \"profiles.qel\".");
  QTest::qWait(20);
  EXPECT_NE(QApplication::focusWidget(), field);
  EXPECT_FALSE(field->hasSelectedText());
}

// The real ones are only made, never called: they would open windows,
// a browser or power the machine off.
TEST(QtImplementationsTest, CanBeMade) {
  // They are only constructed; no method is called.
  std::unique_ptr<IDialogs> dialogs = std::make_unique<QtDialogs>();
  std::unique_ptr<IShell> shell = std::make_unique<QtShell>();
  EXPECT_NE(dialogs, nullptr);
  EXPECT_NE(shell, nullptr);
}

}  // namespace
}  // namespace fp
