#include "ui/fm_dir.h"

#include <QDir>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeView>

namespace fp {

TFmDir::TFmDir(QWidget* parent) : QDialog(parent) {
  setFixedSize(287, 248);
  setMinimumWidth(150);
  model_ = new QFileSystemModel(this);
  model_->setFilter(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Drives);
  model_->setRootPath(QDir::rootPath());

  ShellTreeView1 = new QTreeView(this);
  ShellTreeView1->setGeometry(14, 13, 259, 192);
  ShellTreeView1->setModel(model_);
  ShellTreeView1->setIndentation(19);
  ShellTreeView1->setRootIsDecorated(false);
  ShellTreeView1->setHeaderHidden(true);
  for (int column = 1; column < model_->columnCount(); ++column) ShellTreeView1->hideColumn(column);

  btn_ok = new QPushButton(QStringLiteral("Ok"), this);
  btn_ok->setGeometry(36, 216, 75, 25);
  btn_ok->setDefault(true);
  btn_cancel = new QPushButton(QStringLiteral("Cancel"), this);
  btn_cancel->setGeometry(172, 216, 75, 25);
  connect(btn_ok, &QPushButton::clicked, this, &TFmDir::OkClick);
  connect(btn_cancel, &QPushButton::clicked, this, &TFmDir::CancelClick);
}

void TFmDir::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (parentWidget()) move(parentWidget()->geometry().center() - rect().center());
}

std::string TFmDir::Choose(const std::string& title, const std::string& start_folder) {
  setWindowTitle(QString::fromStdString(title));
  chosen_.clear();
  ShellTreeView1->clearSelection();
  ShellTreeView1->setCurrentIndex({});
  const QString start =
      QString::fromStdString(start_folder.empty() ? QDir::homePath().toStdString() : start_folder);
  const QModelIndex index = model_->index(start);
  if (index.isValid()) {
    ShellTreeView1->expand(index);
    ShellTreeView1->scrollTo(index);
  }
  exec();
  return chosen_;
}

void TFmDir::SelectFolder(const std::string& path) {
  const QModelIndex index = model_->index(QString::fromStdString(path));
  ShellTreeView1->setCurrentIndex(index);
}

void TFmDir::OkClick() {
  const QModelIndex index = ShellTreeView1->currentIndex();
  // Nothing selected: the chooser stays open.
  if (!index.isValid() || !ShellTreeView1->selectionModel()->isSelected(index)) return;
  chosen_ = model_->filePath(index).toStdString();
  if (!chosen_.empty()) accept();
}

void TFmDir::CancelClick() {
  chosen_.clear();
  reject();
}

}  // namespace fp
