// A row's encoder log, read-only, with Copy and Save.
#pragma once

#include <QDialog>
#include <string>

class QPlainTextEdit;

namespace fp {

class IDialogs;

class TLogWindow : public QDialog {
 public:
  TLogWindow(IDialogs& dialogs, QWidget* parent);

  // Shows the log of the row captioned name; the window stays open beside
  // the main window.
  void ShowLog(const QString& name, const QString& log);
  QString Log() const;

  void Copy();
  void Save();

 private:
  IDialogs& dialogs_;
  QPlainTextEdit* text_ = nullptr;
  QString name_;
};

}  // namespace fp
