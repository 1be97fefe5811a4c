#include <gtest/gtest.h>

#include <QWidget>
#include <memory>

#include "common/fake_dialogs.h"
#include "common/fake_shell.h"
#include "platform/qt_dialogs.h"
#include "platform/qt_shell.h"

namespace fp {
namespace {

using Paths = std::vector<std::string>;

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

TEST(FakeDialogsTest, AnswersFromTheQueueThenTheSafeChoice) {
  FakeDialogs d;
  d.AnswerConfirm(true);
  d.AnswerConfirm(false);
  d.AnswerConfirm(true);
  d.AnswerOpenFiles({"/v/b.avi", "/v/a.avi"});
  d.AnswerChooseFolder("/media/dvd");
  d.AnswerChooseFolder(std::nullopt);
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
  EXPECT_EQ(d.calls.size(), 9u);
}

TEST(FakeDialogsTest, AnswerQueuesAreKeptApart) {
  // A queued folder must not answer a file dialog, nor a Yes a folder chooser.
  FakeDialogs d;
  d.AnswerChooseFolder("/x");
  d.AnswerConfirm(true);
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
  EXPECT_EQ(shell.calls, (std::vector<std::string>{"OpenFolder:/home/u/Videos/",
                                                   "OpenPage:https://example.org/contact",
                                                   "PowerOff", "OpenFolder:/x"}));
}

// The real ones are only made, never called: they would open windows,
// a browser or power the machine off.
TEST(QtImplementationsTest, CanBeMade) {
  std::unique_ptr<IDialogs> dialogs = std::make_unique<QtDialogs>();
  std::unique_ptr<IShell> shell = std::make_unique<QtShell>();
  EXPECT_NE(dialogs, nullptr);
  EXPECT_NE(shell, nullptr);
}

}  // namespace
}  // namespace fp
