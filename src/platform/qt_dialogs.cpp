#include "platform/qt_dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QString>
#include <QWindow>

#include "platform/countdown_box.h"
#include "platform/paths.h"

namespace fp {
namespace {

QString Title(const std::string& title) {
  return title.empty() ? QApplication::applicationDisplayName() : QString::fromStdString(title);
}

QString Text(const std::string& text) {
  return QString::fromStdString(text);
}

// Above parent's window and modal, without being its child.
void KeepAbove(QDialog& dialog, QWidget* parent) {
  dialog.setWindowModality(Qt::ApplicationModal);
  if (!parent) return;
  dialog.winId();
  if (QWindow* window = dialog.windowHandle())
    window->setTransientParent(parent->window()->windowHandle());
  dialog.adjustSize();
  dialog.move(parent->window()->geometry().center() - dialog.rect().center());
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

bool QtDialogs::Countdown(QWidget* parent, const std::string& title,
                          const std::function<std::string(int seconds_left)>& text_of,
                          int seconds) {
  TCountdownBox box(
      parent, Title(title), [&text_of](int left) { return Text(text_of(left)); }, seconds);
  return box.exec() == QDialog::Accepted;
}

std::vector<std::string> QtDialogs::OpenFiles(QWidget* parent, const std::string& title,
                                              const std::string& filter,
                                              const std::string& start_folder, bool multiple) {
  const auto dialog = MakeOpenDialog(parent, title, filter, start_folder, multiple);
  std::vector<std::string> paths;
  if (dialog->exec() != QDialog::Accepted) return paths;
  for (const QString& path : dialog->selectedFiles()) paths.push_back(ChosenPathBytes(path));
  return paths;
}

std::unique_ptr<QFileDialog> QtDialogs::MakeOpenDialog(QWidget* parent, const std::string& title,
                                                       const std::string& filter,
                                                       const std::string& start_folder,
                                                       bool multiple) {
  auto dialog =
      std::make_unique<QFileDialog>(nullptr, Title(title), Text(start_folder), Text(filter));
  dialog->setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  dialog->setFilter(dialog->filter() | QDir::Hidden);
  // Where Qt draws the dialog itself, its detail columns fit their captions.
  for (QHeaderView* header : dialog->findChildren<QHeaderView*>())
    for (int i = 1; i < header->count(); ++i)
      header->setSectionResizeMode(i, QHeaderView::ResizeToContents);
  KeepAbove(*dialog, parent);
  return dialog;
}

std::optional<std::string> QtDialogs::SaveFile(QWidget* parent, const std::string& title,
                                               const std::string& filter,
                                               const std::string& suggested) {
  QFileDialog dialog(nullptr, Title(title), Text(suggested), Text(filter));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  KeepAbove(dialog, parent);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return ChosenPathBytes(dialog.selectedFiles().first());
}

std::optional<std::string> QtDialogs::ChooseFolder(QWidget* parent, const std::string& title,
                                                   const std::string& start_folder) {
  QFileDialog dialog(nullptr, Title(title), Text(start_folder));
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  KeepAbove(dialog, parent);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return ChosenPathBytes(dialog.selectedFiles().first());
}

}  // namespace fp
