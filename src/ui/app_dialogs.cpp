#include "ui/app_dialogs.h"

#include "ui/fm_dir.h"

namespace fp {

namespace {

std::optional<std::string> Chosen(const std::string& path) {
  if (path.empty()) return std::nullopt;
  return path;
}

}  // namespace

std::optional<std::string> TAppDialogs::ChooseFolder(QWidget* parent, const std::string& title,
                                                     const std::string& start_folder) {
  if (!fm_dir_) fm_dir_ = new TFmDir(parent);
  return Chosen(fm_dir_->Choose(title, start_folder));
}

std::optional<std::string> TAppDialogs::ChooseFolderOrImage(QWidget* parent,
                                                            const std::string& title,
                                                            const std::string& start_folder) {
  if (!fm_dir_) fm_dir_ = new TFmDir(parent);
  return Chosen(fm_dir_->Choose(title, start_folder, true));
}

}  // namespace fp
