// The settings window: what happens after the last conversion, whether
// pictures keep their shape, when interlaced pictures are made whole, whether
// black bars are cropped, and
// how many jobs the queue runs at once.
#pragma once

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;
class QSpinBox;

namespace fp {

class TFmSet : public QDialog {
  Q_OBJECT

 public:
  explicit TFmSet(QWidget* parent = nullptr);

  // Shows the window modally on action; the action chosen with OK, else action.
  int Execute(int action);
  // The same, with the keep-shape setting shown and taken back with OK.
  int Execute(int action, bool& keep_shape);
  // And the deinterlace choice, by its position (automatic, always, never).
  int Execute(int action, bool& keep_shape, int& deinterlace);
  // The same, with the place-tag setting too.
  int Execute(int action, bool& keep_shape, bool& keep_location);
  // The same, with the place-tag setting.
  int Execute(int action, bool& keep_shape, int& deinterlace, bool& keep_location);
  // Every setting of the window at once; jobs is shown within 1 and the cores.
  int Execute(int action, bool& keep_shape, int& deinterlace, bool& keep_location, int& jobs);
  // The radio group's selected index, -1 when none is.
  int SelectedIndex() const;

  QGroupBox* rg_finish = nullptr;
  QButtonGroup* rg_finish_items = nullptr;
  QCheckBox* ck_keepshape = nullptr;  // fit pictures with black bars
  QComboBox* cb_deinterlace = nullptr;  // "Automatic", "Always", "Never"
  QComboBox* cb_crop = nullptr;          // black bars: "Automatic", "Off"
  QCheckBox* ck_keeplocation = nullptr;  // carry a phone's place tags
  QSpinBox* sp_jobs = nullptr;            // jobs at once: 1 to the processor cores
  QPushButton* Button1 = nullptr;     // OK
  QPushButton* Button2 = nullptr;     // Cancel

 private:
  void Select(int index);
};

}  // namespace fp
