#include "platform/qt_dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QString>

namespace fp {
namespace {

QString Title(const std::string& title) {
  return title.empty() ? QApplication::applicationDisplayName() : QString::fromStdString(title);
}

QString Text(const std::string& text) {
  return QString::fromStdString(text);
}

}  // namespace

void QtDialogs::Warning(QWidget* parent, const std::string& title, const std::string& text) {
  QMessageBox::warning(parent, Title(title), Text(text), QMessageBox::Ok);
}

void QtDialogs::Information(QWidget* parent, const std::string& title, const std::string& text) {
  QMessageBox::information(parent, Title(title), Text(text), QMessageBox::Ok);
}

void QtDialogs::Error(QWidget* parent, const std::string& title, const std::string& text) {
  QMessageBox::critical(parent, Title(title), Text(text), QMessageBox::Ok);
}

bool QtDialogs::Confirm(QWidget* parent, const std::string& title, const std::string& text) {
  return QMessageBox::question(parent, Title(title), Text(text), QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::Yes) == QMessageBox::Yes;
}

std::vector<std::string> QtDialogs::OpenFiles(QWidget* parent, const std::string& title,
                                              const std::string& filter,
                                              const std::string& start_folder, bool multiple) {
  QFileDialog dialog(parent, Title(title), Text(start_folder), Text(filter));
  dialog.setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  dialog.setFilter(dialog.filter() | QDir::Hidden);
  std::vector<std::string> paths;
  if (dialog.exec() != QDialog::Accepted) return paths;
  for (const QString& path : dialog.selectedFiles()) paths.push_back(path.toStdString());
  return paths;
}

std::optional<std::string> QtDialogs::SaveFile(QWidget* parent, const std::string& title,
                                               const std::string& filter,
                                               const std::string& suggested) {
  const QString path =
      QFileDialog::getSaveFileName(parent, Title(title), Text(suggested), Text(filter));
  if (path.isEmpty()) return std::nullopt;
  return path.toStdString();
}

std::optional<std::string> QtDialogs::ChooseFolder(QWidget* parent, const std::string& title,
                                                   const std::string& start_folder) {
  QFileDialog dialog(parent, Title(title), Text(start_folder));
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().first().toStdString();
}

}  // namespace fp
