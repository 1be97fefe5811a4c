// The real dialogs: QMessageBox and QFileDialog, modal to their parent.
#pragma once

#include <memory>

#include "platform/dialogs.h"

class QFileDialog;

namespace fp {

class QtDialogs : public IDialogs {
 public:
  void Warning(QWidget* parent, const std::string& title, const std::string& text) override;
  void Information(QWidget* parent, const std::string& title, const std::string& text) override;
  void Error(QWidget* parent, const std::string& title, const std::string& text) override;
  bool Confirm(QWidget* parent, const std::string& title, const std::string& text) override;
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

  // The open-file dialog OpenFiles shows. It keeps the desktop's look: it is
  // no child of parent, whose style sheet would reach into it, but stays
  // above it and modal to the whole program.
  static std::unique_ptr<QFileDialog> MakeOpenDialog(QWidget* parent, const std::string& title,
                                                     const std::string& filter,
                                                     const std::string& start_folder,
                                                     bool multiple);
};

}  // namespace fp
