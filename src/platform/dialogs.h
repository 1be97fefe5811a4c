// The program's modal dialogs behind one small interface: message boxes, the
// open-file dialog and the folder chooser. Injected, so that tests answer them.
// Texts are UTF-8; an empty title gives the application's name.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace fp {

class IDialogs {
 public:
  virtual ~IDialogs() = default;

  // Message boxes with one OK button.
  virtual void Warning(QWidget* parent, const std::string& title, const std::string& text) = 0;
  virtual void Information(QWidget* parent, const std::string& title, const std::string& text) = 0;
  virtual void Error(QWidget* parent, const std::string& title, const std::string& text) = 0;

  // A question with Yes and No; true for Yes.
  virtual bool Confirm(QWidget* parent, const std::string& title, const std::string& text) = 0;

  // A box that counts seconds down with a Cancel button, its text given by
  // text_of for the seconds left; true when the count ran out, false when
  // the person cancelled.
  virtual bool Countdown(QWidget* parent, const std::string& title,
                         const std::function<std::string(int seconds_left)>& text_of,
                         int seconds) = 0;

  // Existing files, in the order chosen; empty when cancelled. filter is in
  // Qt's form: "Videos (*.avi *.mpg);;All files (*)". Hidden files are shown.
  virtual std::vector<std::string> OpenFiles(QWidget* parent, const std::string& title,
                                             const std::string& filter,
                                             const std::string& start_folder, bool multiple) = 0;

  // Where to save a new file, or nullopt when cancelled; an existing file is
  // replaced only when the person said so in the dialog.
  virtual std::optional<std::string> SaveFile(QWidget* parent, const std::string& title,
                                              const std::string& filter,
                                              const std::string& suggested) = 0;

  // A folder, or nullopt when cancelled.
  virtual std::optional<std::string> ChooseFolder(QWidget* parent, const std::string& title,
                                                  const std::string& start_folder) = 0;

  // A folder or a disc image (".iso"), or nullopt when cancelled. Where a
  // chooser cannot show images, a folder alone.
  virtual std::optional<std::string> ChooseFolderOrImage(QWidget* parent, const std::string& title,
                                                         const std::string& start_folder) {
    return ChooseFolder(parent, title, start_folder);
  }
};

}  // namespace fp
