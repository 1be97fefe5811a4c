#include "common/fake_dialogs.h"

#include <ostream>

namespace fp {
namespace {

template <typename T>
T TakeFront(std::deque<T>& answers, T otherwise) {
  if (answers.empty()) return otherwise;
  T answer = std::move(answers.front());
  answers.pop_front();
  return answer;
}

}  // namespace

const char* DialogKindName(DialogKind kind) {
  switch (kind) {
    case DialogKind::kWarning:
      return "Warning";
    case DialogKind::kInformation:
      return "Information";
    case DialogKind::kError:
      return "Error";
    case DialogKind::kConfirm:
      return "Confirm";
    case DialogKind::kCountdown:
      return "Countdown";
    case DialogKind::kOpenFiles:
      return "OpenFiles";
    case DialogKind::kChooseFolder:
      return "ChooseFolder";
    case DialogKind::kSaveFile:
      return "SaveFile";
  }
  return "?";
}

void PrintTo(const DialogCall& call, std::ostream* out) {
  *out << DialogKindName(call.kind) << "{title=\"" << call.title << "\", text=\"" << call.text
       << "\"";
  if (call.kind == DialogKind::kOpenFiles) {
    *out << ", filter=\"" << call.filter << "\", multiple=" << call.multiple;
  }
  if (call.kind == DialogKind::kOpenFiles || call.kind == DialogKind::kChooseFolder) {
    *out << ", start_folder=\"" << call.start_folder << "\"";
  }
  *out << ", parent=" << static_cast<const void*>(call.parent) << "}";
}

bool FakeDialogs::AllAnswersUsed() const {
  return confirm_answers_.empty() && countdown_answers_.empty() && file_answers_.empty() &&
         folder_answers_.empty() && save_answers_.empty();
}

void FakeDialogs::Warning(QWidget* parent, const std::string& title, const std::string& text) {
  calls.push_back({.kind = DialogKind::kWarning, .title = title, .text = text, .parent = parent});
}

void FakeDialogs::Information(QWidget* parent, const std::string& title, const std::string& text) {
  calls.push_back(
      {.kind = DialogKind::kInformation, .title = title, .text = text, .parent = parent});
}

void FakeDialogs::Error(QWidget* parent, const std::string& title, const std::string& text) {
  calls.push_back({.kind = DialogKind::kError, .title = title, .text = text, .parent = parent});
}

bool FakeDialogs::Confirm(QWidget* parent, const std::string& title, const std::string& text) {
  calls.push_back({.kind = DialogKind::kConfirm, .title = title, .text = text, .parent = parent});
  return TakeFront(confirm_answers_, false);
}

bool FakeDialogs::Countdown(QWidget* parent, const std::string& title,
                            const std::function<std::string(int seconds_left)>& text_of,
                            int seconds) {
  calls.push_back(
      {.kind = DialogKind::kCountdown, .title = title, .text = text_of(seconds), .parent = parent});
  return TakeFront(countdown_answers_, true);
}

std::vector<std::string> FakeDialogs::OpenFiles(QWidget* parent, const std::string& title,
                                                const std::string& filter,
                                                const std::string& start_folder, bool multiple) {
  calls.push_back({.kind = DialogKind::kOpenFiles,
                   .title = title,
                   .filter = filter,
                   .start_folder = start_folder,
                   .multiple = multiple,
                   .parent = parent});
  return TakeFront(file_answers_, std::vector<std::string>());
}

std::optional<std::string> FakeDialogs::ChooseFolder(QWidget* parent, const std::string& title,
                                                     const std::string& start_folder) {
  calls.push_back({.kind = DialogKind::kChooseFolder,
                   .title = title,
                   .start_folder = start_folder,
                   .parent = parent});
  return TakeFront(folder_answers_, std::optional<std::string>());
}

std::optional<std::string> FakeDialogs::SaveFile(QWidget* parent, const std::string& title,
                                                 const std::string& filter,
                                                 const std::string& suggested) {
  calls.push_back({.kind = DialogKind::kSaveFile,
                   .title = title,
                   .filter = filter,
                   .start_folder = suggested,
                   .parent = parent});
  return TakeFront(save_answers_, std::optional<std::string>());
}

}  // namespace fp
