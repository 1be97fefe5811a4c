// The folder chooser: a tree of the file system's folders with Ok and Cancel.
#pragma once

#include <QDialog>
#include <string>

class QFileSystemModel;
class QPushButton;
class QTreeView;

namespace fp {

class TFmDir : public QDialog {
  Q_OBJECT

 public:
  explicit TFmDir(QWidget* parent = nullptr);

  // Shows the chooser modally under that title; the chosen folder, or empty.
  std::string Choose(const std::string& title, const std::string& start_folder);
  // Empty when the chooser was cancelled or closed.
  const std::string& ChosenFolder() const { return chosen_; }
  // Selects a folder's node, as a click would.
  void SelectFolder(const std::string& path);

  QTreeView* ShellTreeView1 = nullptr;
  QPushButton* btn_ok = nullptr;
  QPushButton* btn_cancel = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void OkClick();
  void CancelClick();

  QFileSystemModel* model_ = nullptr;
  std::string chosen_;
};

}  // namespace fp
