#include "ui/app_dialogs.h"

#include "ui/fm_dir.h"

namespace fp {

std::optional<std::string> TAppDialogs::ChooseFolder(QWidget* parent, const std::string& title,
                                                     const std::string& start_folder) {
  if (!fm_dir_) fm_dir_ = new TFmDir(parent);
  const std::string chosen = fm_dir_->Choose(title, start_folder);
  if (chosen.empty()) return std::nullopt;
  return chosen;
}

}  // namespace fp
