// The DVD edition's list on the main window: Add DVD and Add IFO, the two
// views, the check marks, the track lists of the selected item, and the job
// of one checked item. What the items are made of lives in sources/.
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeWidget>

#include "app/fm_main.h"
#include "app/queue_slot.h"
#include "convert/encoder_output.h"
#include "convert/file_job.h"
#include "convert/queue_job.h"
#include "sources/dvd_location.h"
#include "sources/file_tracks.h"
#include "sources/ifo_library.h"
#include "ui/eliding_combo.h"

namespace fp {

namespace {

// A drive that has not answered by then is read anyway; the search then
// tells whether a disc is there.
constexpr int kDriveWaitMs = 60000;

constexpr const char* kIfoFilter = "IFO Files(*.ifo *.IFO);;DVD images (*.iso *.ISO)";

}  // namespace

// Listed items become rows of the list as they come, so a long listing shows
// its progress and the window keeps answering.
class TFmMain::TDvdRowSink : public IDvdItemSink {
 public:
  explicit TDvdRowSink(TFmMain& window) : window_(window) {}
  void AppendItem(int index, const TListedItem& item) override {
    window_.AppendDvdRow(index, item);
  }
  bool Cancelled() override { return window_.cancel_listing_; }

 private:
  TFmMain& window_;
};

// While a search or listing runs, commands that change the list wait, the
// list takes no clicks, and a close is carried out when it ends.
class TFmMain::TListingScope {
 public:
  explicit TListingScope(TFmMain& window) : window_(window) {
    if (window_.listing_++ == 0) window_.cancel_listing_ = false;
    window_.lv->setEnabled(false);
  }
  ~TListingScope() {
    if (--window_.listing_ > 0) return;
    window_.lv->setEnabled(true);
    if (window_.cancel_listing_) QTimer::singleShot(0, &window_, [w = &window_] { w->close(); });
  }

 private:
  TFmMain& window_;
};

void TFmMain::ClearDvdRows() {
  // Rows going away are no click: their marks must not reach a view's array.
  const QSignalBlocker blocker(lv);
  lv->clear();
  originalinfo.clear();
  cb_angle->hide();
}

void TFmMain::ResetDvd() {
  ClearDvdRows();
  dvd.Reset();
  lv->show();
}

void TFmMain::ListDvdSource(const std::string& path) {
  TDvdRowSink sink(*this);
  dvd.AddSource(path);
  dvd.ListLastSource(IfoLibrary(), sink, state.title_view);
}

void TFmMain::AppendDvdRow(int index, const TListedItem& listed) {
  // Marks are the view's own, given once the listing is done.
  const QSignalBlocker blocker(lv);
  auto* item = new QTreeWidgetItem(lv);
  // The angles are shown; the output is named by the caption alone.
  item->setText(0, QString::fromStdString(ShownCaption(listed)));
  item->setData(0, Qt::UserRole, QString::fromStdString(listed.caption));
  item->setCheckState(0, Qt::Unchecked);
  originalinfo.resize(lv->topLevelItemCount());
  Toriginalinfo& info = originalinfo[index];
  info = ListedItemInfo(listed);
  // The estimate reads the current item's figures.
  state.current_item = index;
  item->setText(1, QString::fromStdString(info.frame_size));
  item->setText(2, QString::fromStdString(info.duration));
  RefreshOutputSize(index);
  item->setText(kStatusColumn, QStringLiteral("Ready"));
  // Only the new row needs painting; the rest of the list is unchanged.
  lv->viewport()->repaint(lv->visualItemRect(item));
  QCoreApplication::processEvents();
}

void TFmMain::ApplyMarks(const std::vector<bool>& marks) {
  const QSignalBlocker blocker(lv);
  for (int row = 0; row < lv->topLevelItemCount(); ++row) {
    const bool checked = row < static_cast<int>(marks.size()) && marks[row];
    lv->topLevelItem(row)->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
  }
}

void TFmMain::SelectRow(int row) {
  QTreeWidgetItem* item = lv->topLevelItem(row);
  if (!item) return;
  const QSignalBlocker blocker(lv);
  lv->clearSelection();
  lv->setCurrentItem(item);
  item->setSelected(true);
  lv->scrollToItem(item);
}

void TFmMain::FinishDvdList() {
  std::vector<bool>& marks = dvd.Marks(state.title_view);
  marks.assign(lv->topLevelItemCount(), true);
  ApplyMarks(marks);
  SelectRow(MainTitle(dvd.items));
  lvClick();
  lv->viewport()->update();
}

void TFmMain::AddDvd() {
  if (Listing()) return;
  const std::optional<std::string> folder =
      services_.dialogs.ChooseFolderOrImage(this, "Select DVD Directory", last_dvd_folder_);
  if (!folder || folder->empty()) return;
  LoadDvdFolder(*folder);
}

void TFmMain::LoadDvdFolder(const std::string& folder) {
  last_dvd_folder_ = folder;
  TListingScope scope(*this);
  ResetDvd();
  if (const std::optional<std::string> mount = OpticalMountOf(folder, ReadMountTable()))
    WaitForDrive(*mount, kDriveWaitMs, [this] { return cancel_listing_; });
  if (cancel_listing_) return;
  const bool found = SearchDvdFolder(
      folder,
      [this](const std::string& path) {
        if (!cancel_listing_) ListDvdSource(path);
      },
      [] {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
      });
  if (cancel_listing_) return;
  if (!found) {
    services_.dialogs.Information(this, "", "Can't find DVD disc.");
    return;
  }
  if (lv->topLevelItemCount() == 0) return;
  FinishDvdList();
}

void TFmMain::AddIfo() {
  if (Listing()) return;
  const std::vector<std::string> files =
      services_.dialogs.OpenFiles(this, "", kIfoFilter, last_dvd_folder_, true);
  if (files.empty()) return;
  LoadIfoFiles(files);
}

void TFmMain::LoadIfoFiles(const std::vector<std::string>& files) {
  TListingScope scope(*this);
  ResetDvd();
  for (const std::string& file : files) {
    if (cancel_listing_) return;
    ListDvdSource(file);
    if (lv->topLevelItemCount() == 0) {
      services_.dialogs.Information(this, "",
                                    "The selected IFO File is invalid, please choose another one.");
      return;
    }
    FinishDvdList();
  }
}

void TFmMain::SwitchView() {
  // A list of files has no DVD sources to list again.
  if (state.FileMode() || Listing()) return;
  ClearDvdRows();
  state.title_view = !state.title_view;
  {
    TListingScope scope(*this);
    TDvdRowSink sink(*this);
    dvd.Relist(IfoLibrary(), sink, state.title_view);
    if (cancel_listing_) return;
  }
  if (lv->topLevelItemCount() == 0) return;
  std::vector<bool>& marks = dvd.Marks(state.title_view);
  if (marks.empty()) marks.assign(lv->topLevelItemCount(), true);
  dvd.FillMarks(state.title_view);
  ApplyMarks(marks);
  SelectRow(MainTitle(dvd.items));
  lvClick();
  lv->viewport()->update();
}

void TFmMain::SetAllChecked(bool checked) {
  if (Listing()) return;
  std::vector<bool>& marks = dvd.Marks(state.title_view);
  marks.resize(lv->topLevelItemCount());
  for (int row = 0; row < lv->topLevelItemCount(); ++row) {
    lv->topLevelItem(row)->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    marks[row] = checked;
  }
}

void TFmMain::SelectAll() {
  SetAllChecked(true);
}

void TFmMain::UnselectAll() {
  SetAllChecked(false);
}

int TFmMain::FirstSelectedRow() const {
  for (int row = 0; row < lv->topLevelItemCount(); ++row)
    if (lv->topLevelItem(row)->isSelected()) return row;
  return -1;
}

void TFmMain::lvClick() {
  const int count = lv->topLevelItemCount();
  if (count == 0 || state.converting) return;
  if (state.FileMode()) {
    // A file row offers its own tracks, as a DVD item does.
    const int selected = FirstSelectedRow();
    if (selected >= 0 && selected < static_cast<int>(originalinfo.size())) {
      const TTrackLists lists = FileTrackLists(originalinfo[selected]);
      RefillSilently(cb_audio, lists.audio, lists.audio_selected);
      RefillSilently(cb_subtitle, lists.subtitles, lists.subtitle_selected);
    }
    return;
  }
  std::vector<bool>& marks = dvd.Marks(state.title_view);
  marks.resize(count);
  for (int row = 0; row < count; ++row)
    marks[row] = lv->topLevelItem(row)->checkState(0) == Qt::Checked;
  const int selected = FirstSelectedRow();
  if (selected >= 0) FillTrackLists(selected);
}

void TFmMain::FillTrackLists(int p) {
  const TTrackLists lists = dvd.TrackLists(p);
  RefillSilently(cb_audio, lists.audio, lists.audio_selected);
  RefillSilently(cb_subtitle, lists.subtitles, lists.subtitle_selected);
  RefillSilently(cb_angle, lists.angles, lists.angle_selected);
  cb_angle->setVisible(!lists.angles.empty());
}

void TFmMain::cb_audioChange() {
  const int row = FirstSelectedRow();
  if (row < 0) return;
  if (state.FileMode()) {
    if (row < static_cast<int>(originalinfo.size()) && cb_audio->currentIndex() >= 0)
      originalinfo[row].audio_choice = cb_audio->currentIndex();
    return;
  }
  dvd.ChooseAudio(row, cb_audio->currentIndex(), cb_audio->currentText().toStdString());
}

void TFmMain::cb_subtitleChange() {
  const int row = FirstSelectedRow();
  if (row < 0) return;
  if (state.FileMode()) {
    if (row < static_cast<int>(originalinfo.size()) && cb_subtitle->currentIndex() >= 0)
      originalinfo[row].subtitle_choice = cb_subtitle->currentIndex();
    return;
  }
  dvd.ChooseSubtitle(row, cb_subtitle->currentIndex(), cb_subtitle->currentText().toStdString());
  if (row < static_cast<int>(dvd.items.size()))
    preview_->SubtitleChosen(row, dvd.items[row].subtitle_id);
}

void TFmMain::cb_angleChange() {
  const int row = FirstSelectedRow();
  if (row < 0 || state.FileMode() || cb_angle->currentIndex() < 0) return;
  dvd.ChooseAngleOf(row, cb_angle->currentIndex());
}

bool TFmMain::StartDvdJob(TQueueSlot& slot) {
  // Unchecked rows are skipped and keep their "Ready".
  const int count = lv->topLevelItemCount();
  while (next_row_ < count && lv->topLevelItem(next_row_)->checkState(0) != Qt::Checked)
    ++next_row_;
  if (next_row_ >= count) return false;
  const int row = state.current_item = next_row_++;
  slot.row = row;
  TakeOutputFolder();
  std::string reason;
  if (row >= static_cast<int>(dvd.items.size()) || row >= static_cast<int>(originalinfo.size())) {
    LaunchSlotJob(slot, false, "The item has no DVD record.");
    return true;
  }
  const TDvdJobItem item = DvdJobItemOf(
      dvd.items[row], lv->topLevelItem(row)->data(0, Qt::UserRole).toString().toStdString());
  const bool prepared = PrepareDvdRowJob(JobChoices(originalinfo[row]), item, state.output_folder,
                                         slot.job, reason, PlannedOutputs(slot));
  LaunchSlotJob(slot, prepared, reason);
  return true;
}

}  // namespace fp
