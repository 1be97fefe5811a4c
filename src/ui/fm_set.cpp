#include "ui/fm_set.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/program_info.h"

namespace fp {

namespace {

constexpr const char* kFinishItems[] = {
    "Do nothing after converting finished",
    "Open the target folder after converting finished",
    "Automatically shutdown after converting finished",
};

}  // namespace

TFmSet::TFmSet(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setWindowTitle(QStringLiteral("Settings"));
  rg_finish = new QGroupBox(QStringLiteral("Settings"), this);
  rg_finish_items = new QButtonGroup(this);
  auto* items = new QVBoxLayout(rg_finish);
  items->setContentsMargins(12, 14, 12, 10);
  items->setSpacing(10);
  int id = 0;
  for (const char* text : kFinishItems) {
    auto* item = new QRadioButton(QString::fromLatin1(text), rg_finish);
    items->addWidget(item);
    rg_finish_items->addButton(item, id++);
  }
  ck_keepshape = new QCheckBox(
      QStringLiteral("Keep the picture's shape: black bars instead of stretching"), this);
  ck_keepshape->setToolTip(
      QStringLiteral("A picture of another shape than the chosen size is fitted into it whole, "
                     "with black bars, rather than stretched to fill it."));
  cb_deinterlace = new QComboBox(this);
  cb_deinterlace->addItems(
      {QStringLiteral("Automatic"), QStringLiteral("Always"), QStringLiteral("Never")});
  cb_deinterlace->setToolTip(
      QStringLiteral("Interlaced pictures (most television and concert DVDs) show combed edges "
                     "where things move. Automatic makes them whole, and restores the frames of "
                     "telecined film, when the source is found interlaced; progressive sources "
                     "are left as they are."));
  // The open list as wide as its widest entry with the style's margins.
  int widest = 0;
  for (int i = 0; i < cb_deinterlace->count(); ++i)
    widest = std::max(widest,
                      cb_deinterlace->fontMetrics().horizontalAdvance(cb_deinterlace->itemText(i)));
  cb_deinterlace->setMinimumWidth(widest + 48);
  cb_deinterlace->view()->setMinimumWidth(widest + 80);
  auto* deinterlace_label = new QLabel(QStringLiteral("Deinterlace:"), this);
  deinterlace_label->setBuddy(cb_deinterlace);
  auto* deinterlace = new QHBoxLayout;
  deinterlace->addWidget(deinterlace_label);
  deinterlace->addWidget(cb_deinterlace);
  deinterlace->addStretch();
  cb_crop = new QComboBox(this);
  cb_crop->addItems({QStringLiteral("Automatic"), QStringLiteral("Off")});
  cb_crop->setToolTip(
      QStringLiteral("A film letterboxed inside its frame carries black bars above and below "
                     "(or beside) the picture. Automatic crops them where the output keeps the "
                     "source's size, and fits the cropped picture into a chosen size; Off "
                     "keeps the whole frame."));
  cb_crop->setMinimumWidth(cb_deinterlace->minimumWidth());
  cb_crop->view()->setMinimumWidth(cb_deinterlace->view()->minimumWidth());
  auto* crop_label = new QLabel(QStringLiteral("Crop black bars:"), this);
  crop_label->setBuddy(cb_crop);
  auto* crop = new QHBoxLayout;
  crop->addWidget(crop_label);
  crop->addWidget(cb_crop);
  crop->addStretch();
  ck_keeplocation = new QCheckBox(QStringLiteral("Keep location tags"), this);
  ck_keeplocation->setToolTip(
      QStringLiteral("Where a phone recorded the place a video was taken, the converted file "
                     "keeps it too. Off, the place is left out; dates and names are kept."));
  sp_jobs = new QSpinBox(this);
  sp_jobs->setRange(1, ProcessorCores());
  sp_jobs->setToolTip(
      QStringLiteral("How many rows of the list are converted side by side. A small output "
                     "leaves most of the processor idle; several jobs at once use it whole. "
                     "1 converts one row after another."));
  auto* jobs_label = new QLabel(QStringLiteral("Jobs at once:"), this);
  jobs_label->setBuddy(sp_jobs);
  auto* jobs = new QHBoxLayout;
  jobs->addWidget(jobs_label);
  jobs->addWidget(sp_jobs);
  jobs->addStretch();
  Button1 = new QPushButton(QStringLiteral("OK"), this);
  Button1->setDefault(true);
  Button2 = new QPushButton(QStringLiteral("Cancel"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(Button1);
  buttons->addWidget(Button2);
  // The window is as large as its texts need, and no larger.
  auto* column = new QVBoxLayout(this);
  column->setSizeConstraint(QLayout::SetFixedSize);
  column->setContentsMargins(12, 10, 12, 12);
  column->setSpacing(12);
  column->addWidget(rg_finish);
  column->addWidget(ck_keepshape);
  column->addLayout(deinterlace);
  column->addLayout(crop);
  column->addWidget(ck_keeplocation);
  column->addLayout(jobs);
  column->addLayout(buttons);
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

int TFmSet::SelectedIndex() const {
  return rg_finish_items->checkedId();
}

void TFmSet::Select(int index) {
  // A stored value above the last item selects the last; below 0 selects none.
  const int last = static_cast<int>(std::size(kFinishItems)) - 1;
  if (index < 0) {
    rg_finish_items->setExclusive(false);
    for (QAbstractButton* button : rg_finish_items->buttons()) button->setChecked(false);
    rg_finish_items->setExclusive(true);
    return;
  }
  rg_finish_items->button(std::min(index, last))->setChecked(true);
}

int TFmSet::Execute(int action, bool& keep_shape) {
  ck_keepshape->setChecked(keep_shape);
  const int chosen = Execute(action);
  if (result() == QDialog::Accepted) keep_shape = ck_keepshape->isChecked();
  return chosen;
}

int TFmSet::Execute(int action, bool& keep_shape, int& deinterlace) {
  bool keep_location = ck_keeplocation->isChecked();
  return Execute(action, keep_shape, deinterlace, keep_location);
}

int TFmSet::Execute(int action, bool& keep_shape, bool& keep_location) {
  int deinterlace = cb_deinterlace->currentIndex();
  return Execute(action, keep_shape, deinterlace, keep_location);
}

int TFmSet::Execute(int action, bool& keep_shape, int& deinterlace, bool& keep_location) {
  const bool known = deinterlace >= 0 && deinterlace < cb_deinterlace->count();
  cb_deinterlace->setCurrentIndex(known ? deinterlace : 0);
  ck_keeplocation->setChecked(keep_location);
  const int chosen = Execute(action, keep_shape);
  if (result() == QDialog::Accepted) {
    deinterlace = cb_deinterlace->currentIndex();
    keep_location = ck_keeplocation->isChecked();
  }
  return chosen;
}

int TFmSet::Execute(int action, bool& keep_shape, int& deinterlace, bool& keep_location,
                    int& jobs) {
  sp_jobs->setValue(jobs);  // the box keeps it within its range
  const int chosen = Execute(action, keep_shape, deinterlace, keep_location);
  if (result() == QDialog::Accepted) jobs = sp_jobs->value();
  return chosen;
}

int TFmSet::Execute(int action) {
  Select(action);
  // Its size comes from its layout, which has not run before the first showing.
  if (layout()) layout()->activate();
  if (parentWidget()) move(parentWidget()->geometry().center() - rect().center());
  return exec() == QDialog::Accepted ? SelectedIndex() : action;
}

}  // namespace fp
