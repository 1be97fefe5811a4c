// The program's dialogs: Qt's, with our own folder chooser window.
#pragma once

#include "platform/qt_dialogs.h"

namespace fp {

class TFmDir;

class TAppDialogs : public QtDialogs {
 public:
  std::optional<std::string> ChooseFolder(QWidget* parent, const std::string& title,
                                          const std::string& start_folder) override;
  std::optional<std::string> ChooseFolderOrImage(QWidget* parent, const std::string& title,
                                                 const std::string& start_folder) override;

 private:
  TFmDir* fm_dir_ = nullptr;  // made on first use, owned by its parent window
};

}  // namespace fp
