// The settings window: what happens after the last conversion.
#pragma once

#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QPushButton;

namespace fp {

class TFmSet : public QDialog {
  Q_OBJECT

 public:
  explicit TFmSet(QWidget* parent = nullptr);

  // Shows the window modally on action; the action chosen with OK, else action.
  int Execute(int action);
  // The radio group's selected index, -1 when none is.
  int SelectedIndex() const;

  QGroupBox* rg_finish = nullptr;
  QButtonGroup* rg_finish_items = nullptr;
  QPushButton* Button1 = nullptr;  // OK
  QPushButton* Button2 = nullptr;  // Cancel

 private:
  void Select(int index);
};

}  // namespace fp
