// The About window: the program's name and version, what it is built on,
// its licence, and the maker's pages.
#pragma once

#include <QDialog>
#include <string>

#include "platform/dialogs.h"
#include "platform/shell.h"

class QLabel;
class QPushButton;

namespace fp {

class TWebLabel;

class TFmAbout : public QDialog {
  Q_OBJECT

 public:
  // dialogs tells a link that no browser could open.
  TFmAbout(IShell& shell, IDialogs& dialogs, QWidget* parent = nullptr);

  // Shows the window modally with the program's name.
  void Execute(const std::string& exe_name);
  // What the window shows, before it is shown.
  void Prepare(const std::string& exe_name);

  QLabel* Label1 = nullptr;
  QLabel* lbl_version = nullptr;
  TWebLabel* lbl_web = nullptr;
  QPushButton* btn_contact = nullptr;
  QPushButton* btn_close = nullptr;

 private:
  // Opens a page, or says why it could not.
  void OpenPage(const std::string& url);

  IShell& shell_;
  IDialogs& dialogs_;
};

// A link label: blue, red while the pointer is over it.
class TWebLabel : public QWidget {
  Q_OBJECT

 public:
  TWebLabel(const QString& text, QWidget* parent);
  QColor Colour() const { return colour_; }
  QSize sizeHint() const override;

 signals:
  void clicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QString text_;
  QColor colour_;
};

}  // namespace fp
