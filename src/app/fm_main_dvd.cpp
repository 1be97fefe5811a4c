// The DVD edition's list on the main window: Add DVD and Add IFO, the two
// views, the check marks, the track lists of the selected item, and the job
// of one checked item. What the items are made of lives in sources/.
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeView>

#include "app/fm_main.h"
#include "convert/encoder_output.h"
#include "convert/file_job.h"
#include "convert/queue_job.h"
#include "sources/dvd_location.h"
#include "sources/file_tracks.h"
#include "ui/eliding_combo.h"

namespace fp {

namespace {

// A drive that has not answered by then is read anyway; the search then
// tells whether a disc is there.
constexpr int kDriveWaitMs = 60000;

constexpr const char* kIfoFilter = "IFO Files(*.ifo *.IFO);;DVD images (*.iso *.ISO)";

}  // namespace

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
  const QSignalBlocker blocker(lv->selectionModel());
  queue.ClearItems();
  cb_angle->hide();
}

void TFmMain::ResetDvd() {
  ClearDvdRows();
  dvd.Reset();
  lv->show();
}

void TFmMain::ListDvdSources(const std::vector<std::string>& paths) {
  TListingScope scope(*this);
  for (const std::string& path : paths)
    if (!cancel_listing_) ListDvdSource(path);
}

void TFmMain::ListDvdSource(const std::string& path) {
  queue.ListDvdSource(path, state.title_view, DvdListing());
}

// Listed items become rows as they come, so a long listing shows its
// progress and the window keeps answering.
TQueue::TDvdListing TFmMain::DvdListing() {
  return {[this](int row) {
            // Only the new row needs painting; the rest of the list is unchanged.
            const QRect line = lv->visualRect(model->index(row, 0));
            lv->viewport()->repaint(QRect(0, line.top(), lv->viewport()->width(), line.height()));
            QCoreApplication::processEvents();
          },
          [this] { return cancel_listing_; }};
}

void TFmMain::ApplyMarks(const std::vector<bool>& marks) {
  for (int row = 0; row < queue.Count(); ++row)
    queue.SetChecked(row, row < static_cast<int>(marks.size()) && marks[row]);
}

void TFmMain::SelectRow(int row) {
  const QModelIndex index = model->index(row, 0);
  if (!index.isValid()) return;
  const QSignalBlocker blocker(lv->selectionModel());
  lv->selectionModel()->setCurrentIndex(
      index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  lv->scrollTo(index);
  lv->viewport()->update();
}

void TFmMain::FinishDvdList() {
  std::vector<bool>& marks = dvd.Marks(state.title_view);
  marks.assign(queue.Count(), true);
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
  if (queue.Count() == 0) return;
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
    if (queue.Count() == 0) {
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
    queue.RelistDvd(state.title_view, DvdListing());
    if (cancel_listing_) return;
  }
  if (queue.Count() == 0) return;
  std::vector<bool>& marks = dvd.Marks(state.title_view);
  if (marks.empty()) marks.assign(queue.Count(), true);
  dvd.FillMarks(state.title_view);
  ApplyMarks(marks);
  SelectRow(MainTitle(dvd.items));
  lvClick();
  lv->viewport()->update();
}

void TFmMain::SetAllChecked(bool checked) {
  if (Listing()) return;
  std::vector<bool>& marks = dvd.Marks(state.title_view);
  marks.resize(queue.Count());
  for (int row = 0; row < queue.Count(); ++row) {
    queue.SetChecked(row, checked);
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
  for (int row = 0; row < queue.Count(); ++row)
    if (lv->selectionModel()->isRowSelected(row, {})) return row;
  return -1;
}

void TFmMain::lvClick() {
  const int count = queue.Count();
  if (count == 0 || state.converting) return;
  if (state.FileMode()) {
    // A file row offers its own tracks, as a DVD item does.
    const int selected = FirstSelectedRow();
    if (selected >= 0) {
      const TTrackLists lists = FileTrackLists(queue.Item(selected).source);
      RefillSilently(cb_audio, lists.audio, lists.audio_selected);
      RefillSilently(cb_subtitle, lists.subtitles, lists.subtitle_selected);
    }
    return;
  }
  std::vector<bool>& marks = dvd.Marks(state.title_view);
  marks.resize(count);
  for (int row = 0; row < count; ++row)
    marks[row] = queue.Item(row).checked;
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
    if (cb_audio->currentIndex() >= 0)
      queue.Edit(row).source.audio_choice = cb_audio->currentIndex();
    return queue.Changed(row);
  }
  dvd.ChooseAudio(row, cb_audio->currentIndex(), cb_audio->currentText().toStdString());
  queue.Changed(row);
}

void TFmMain::cb_subtitleChange() {
  const int row = FirstSelectedRow();
  if (row < 0) return;
  if (state.FileMode()) {
    if (cb_subtitle->currentIndex() >= 0)
      queue.Edit(row).source.subtitle_choice = cb_subtitle->currentIndex();
    return queue.Changed(row);
  }
  dvd.ChooseSubtitle(row, cb_subtitle->currentIndex(), cb_subtitle->currentText().toStdString());
  queue.Changed(row);
  if (row < static_cast<int>(dvd.items.size()))
    preview_->SubtitleChosen(row, dvd.items[row].subtitle_id);
}

void TFmMain::cb_angleChange() {
  const int row = FirstSelectedRow();
  if (row < 0 || state.FileMode() || cb_angle->currentIndex() < 0) return;
  dvd.ChooseAngleOf(row, cb_angle->currentIndex());
  queue.Changed(row);
}

}  // namespace fp
