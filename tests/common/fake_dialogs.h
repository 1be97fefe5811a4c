// Dialogs for tests: every call is recorded and answered at once from the
// answers the test queued, so nothing ever waits for a person.
#pragma once

#include <deque>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "platform/dialogs.h"

namespace fp {

enum class DialogKind {
  kWarning,
  kInformation,
  kError,
  kConfirm,
  kCountdown,
  kOpenFiles,
  kChooseFolder,
  kSaveFile
};

struct DialogCall {
  DialogKind kind = DialogKind::kWarning;
  std::string title{};
  std::string text{};          // the message of a message box
  std::string filter{};        // open-file dialog only
  std::string start_folder{};  // file dialogs only
  bool multiple = false;       // open-file dialog only
  QWidget* parent = nullptr;

  bool operator==(const DialogCall&) const = default;
};

const char* DialogKindName(DialogKind kind);
// Readable failures in gtest.
void PrintTo(const DialogCall& call, std::ostream* out);

class FakeDialogs : public IDialogs {
 public:
  // Answers for the next dialogs of each kind, oldest first. Without one a
  // confirmation answers No, a file dialog and the folder chooser cancel.
  void AnswerConfirm(bool yes) { confirm_answers_.push_back(yes); }
  // Without one a countdown runs out, as when nobody is at the machine.
  void AnswerCountdown(bool runs_out) { countdown_answers_.push_back(runs_out); }
  void AnswerOpenFiles(std::vector<std::string> paths) {
    file_answers_.push_back(std::move(paths));
  }
  void AnswerChooseFolder(std::optional<std::string> folder) {
    folder_answers_.push_back(std::move(folder));
  }
  void AnswerSaveFile(std::optional<std::string> path) { save_answers_.push_back(std::move(path)); }
  // True when every queued answer was asked for.
  bool AllAnswersUsed() const;

  void Warning(QWidget* parent, const std::string& title, const std::string& text) override;
  void Information(QWidget* parent, const std::string& title, const std::string& text) override;
  void Error(QWidget* parent, const std::string& title, const std::string& text) override;
  bool Confirm(QWidget* parent, const std::string& title, const std::string& text) override;
  // Recorded with its text at the start of the count.
  bool Countdown(QWidget* parent, const std::string& title,
                 const std::function<std::string(int seconds_left)>& text_of, int seconds) override;
  std::vector<std::string> OpenFiles(QWidget* parent, const std::string& title,
                                     const std::string& filter, const std::string& start_folder,
                                     bool multiple) override;
  std::optional<std::string> SaveFile(QWidget* parent, const std::string& title,
                                      const std::string& filter,
                                      const std::string& suggested) override;
  std::optional<std::string> ChooseFolder(QWidget* parent, const std::string& title,
                                          const std::string& start_folder) override;

  // Every dialog shown, oldest first, and their texts alone.
  std::vector<DialogCall> calls;
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const DialogCall& call : calls) texts.push_back(call.text);
    return texts;
  }

 private:
  std::deque<bool> confirm_answers_;
  std::deque<bool> countdown_answers_;
  std::deque<std::vector<std::string>> file_answers_;
  std::deque<std::optional<std::string>> folder_answers_;
  std::deque<std::optional<std::string>> save_answers_;
};

}  // namespace fp
