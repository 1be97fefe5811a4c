// The folder chooser: a tree of the file system's folders, a field to type
// or paste a path into, shortcuts to the home and videos folders, Ok and Cancel.
#pragma once

#include <QDialog>
#include <QPersistentModelIndex>
#include <memory>
#include <string>

class QAbstractFileIconProvider;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;

namespace fp {

class TFmDir : public QDialog {
  Q_OBJECT

 public:
  explicit TFmDir(QWidget* parent = nullptr);
  ~TFmDir() override;

  // Shows the chooser modally under that title; the chosen folder, or empty.
  // With images, disc images (".iso") show in the tree and may be chosen too.
  std::string Choose(const std::string& title, const std::string& start_folder,
                     bool images = false);
  // Titles the chooser and opens its tree at start_folder (home when empty),
  // selected, before it is shown.
  void Prepare(const std::string& title, const std::string& start_folder, bool images = false);
  // Empty when the chooser was cancelled or closed.
  const std::string& ChosenFolder() const { return chosen_; }
  // Selects a folder's node, as a click would.
  void SelectFolder(const std::string& path);

  QLineEdit* ed_path = nullptr;
  QLabel* lbl_why = nullptr;  // why a typed path cannot be chosen
  QPushButton* btn_home = nullptr;
  QPushButton* btn_videos = nullptr;
  QTreeView* ShellTreeView1 = nullptr;
  QPushButton* btn_ok = nullptr;
  QPushButton* btn_cancel = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OkClick();
  void CancelClick();
  // The field follows the tree until the person types; Return chooses.
  void TreeChanged();
  void PathTyped();
  void GoTo(const QString& path);
  void FolderLoaded();
  // Says beside the field why its path cannot be chosen; empty hides it.
  void ShowWhy(const QString& why);
  QString WhyNot(const QString& typed) const;

  std::unique_ptr<QAbstractFileIconProvider> icons_;
  QFileSystemModel* model_ = nullptr;
  std::string chosen_;
  bool images_ = false;             // disc images are shown and taken
  QPersistentModelIndex going_to_;  // the folder last gone to
  bool typed_ = false;              // the field holds what the person typed
};

}  // namespace fp
