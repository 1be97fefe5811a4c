// The source list of the file edition: adding probed files, a folder's
// videos, removing and clearing rows.
#include <QCoreApplication>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>

#include "app/fm_main.h"
#include "convert/encoder_output.h"
#include "convert/probe_tracks.h"
#include "platform/paths.h"
#include "platform/program_info.h"
#include "profiles/estimate.h"
#include "sources/dvd_location.h"
#include "sources/file_sources.h"
#include "sources/file_tracks.h"
#include "ui/log_window.h"

namespace fp {

namespace {

// Counts a task under way for as long as it lives.
class TCounted {
 public:
  explicit TCounted(int& count) : count_(count) { ++count_; }
  ~TCounted() { --count_; }
  TCounted(const TCounted&) = delete;
  TCounted& operator=(const TCounted&) = delete;

 private:
  int& count_;
};

}  // namespace

QString TFmMain::RowStatus(int row) const {
  QTreeWidgetItem* item = lv->topLevelItem(row);
  return item ? item->text(kStatusColumn) : QString();
}

QStringList TFmMain::RowDetails(int row) const {
  QTreeWidgetItem* item = lv->topLevelItem(row);
  return item ? item->data(0, kDetailsRole).toStringList() : QStringList();
}

bool TFmMain::AddOneFile(const std::string& path, std::string* why) {
  bool added = false;
  ProbePool().ProbeEach({path}, job.encoder_path, job.work_dir, [&](const TProbed& probed) {
    added = AddProbedFile(probed, why);
    return true;
  });
  return added;
}

bool TFmMain::AddProbedFile(const TProbed& probed, std::string* why) {
  const std::string& path = probed.path;
  std::optional<Toriginalinfo> info = SourceFromProbe(path, probed.probe);
  if (info) {
    ReadProbeTracks(probed.outcome.output, *info);
    AddSubtitleFiles(*info);
  }
  if (!info) {
    if (why) *why = NotAddedReason(probed.outcome, TEncoderRunner::kProbeDeadlineMs / 1000);
    return false;
  }

  auto* item = new QTreeWidgetItem(lv);
  state.current_item = lv->indexOfTopLevelItem(item);
  originalinfo.resize(lv->topLevelItemCount());
  originalinfo[state.current_item] = *info;
  // A name that is not UTF-8 keeps its bytes in the row: the output is named from it.
  item->setText(0, PathText(ItemName(path)));
  item->setText(1, QString::fromStdString(info->frame_size));
  item->setText(2, QString::fromStdString(info->duration));
  item->setText(kStatusColumn, QStringLiteral("Status"));
  // HDR pictures are tone-mapped for ordinary screens; the row says so.
  item->setToolTip(0, PathText(info->hdr ? path + "\nHDR" : path));
  RefreshOutputSize(state.current_item);
  return true;
}

void TFmMain::AddEach(const std::vector<std::string>& files, bool pump) {
  ProbePool().ForgetReports();
  std::vector<TNotAdded> missed;
  {
    // The probes keep the window answering: commands that would change the
    // list or start the queue must not run in between (see RunCommand).
    const TCounted adding(adding_);
    if (!closed_)
      ProbePool().ProbeEach(files, job.encoder_path, job.work_dir, [&](const TProbed& probed) {
        if (pump) {
          QCoreApplication::processEvents();
          QCoreApplication::processEvents();
        }
        // The window closed meanwhile: nobody waits for the rest.
        if (closed_) return false;
        TNotAdded entry{probed.path, {}};
        if (!AddProbedFile(probed, &entry.reason)) missed.push_back(std::move(entry));
        return true;
      });
    if (closed_) return;
  }
  if (!missed.empty() && !closed_) services_.dialogs.Information(this, "", NotAddedText(missed));
  if (convert_waits_ && !Adding()) {
    convert_waits_ = false;
    // Once the add that held it back has returned.
    if (!closed_) QTimer::singleShot(0, this, [this] { RunCommand(QStringLiteral("converter")); });
  }
}

void TFmMain::SelectFirstWhenNoneIs() {
  if (lv->topLevelItemCount() > 0 && lv->selectedItems().isEmpty())
    lv->topLevelItem(0)->setSelected(true);
}

void TFmMain::AddFiles() {
  const std::vector<std::string> files =
      services_.dialogs.OpenFiles(this, "", kAddFilesFilter, "", true);
  if (!files.empty()) {
    lv->show();
    AddEach(files, false);
  }
  SelectFirstWhenNoneIs();
}

void TFmMain::AddFolder() {
  const std::optional<std::string> folder =
      services_.dialogs.ChooseFolder(this, "File Directory", state.output_folder);
  if (!folder || folder->empty()) return;
  lv->show();
  AddEach(FolderVideoFiles(*folder), true);
  SelectFirstWhenNoneIs();
}

void TFmMain::AddPaths(const std::vector<std::string>& paths) {
  if (paths.empty() || Listing() || RefusedLike(state.FileMode() ? "openfiles" : "dvdopen")) return;
  if (state.FileMode()) {
    lv->show();
    AddEach(FilesToAdd(paths), true);
    SelectFirstWhenNoneIs();
    return;
  }
  const TDvdPaths sorted = SortDvdPaths(paths);
  if (!sorted.disc.empty())
    LoadDvdFolder(sorted.disc);
  else if (!sorted.ifo_files.empty())
    LoadIfoFiles(sorted.ifo_files);
  if (sorted.others.empty()) return;
  std::string text = "Only a DVD folder or .ifo files can be added; left out:";
  for (const std::string& path : sorted.others) {
    std::error_code error;
    text += "\n" + path + (std::filesystem::exists(path, error) ? "" : " (not found)");
  }
  services_.dialogs.Information(this, "", text);
}

void TFmMain::AddStartPaths(const std::vector<std::string>& args) {
  std::vector<std::string> unresolved;
  const std::vector<std::string> paths = StartPaths(args, CurrentFolder(), &unresolved);
  if (!unresolved.empty()) {
    std::string text = unresolved.size() == 1 ? "This was not added:" : "These were not added:";
    for (const std::string& path : unresolved) text += "\n\n" + TooDeepText(path);
    services_.dialogs.Warning(this, "", text);
  }
  AddPaths(paths);
}

void TFmMain::RemoveItems() {
  std::vector<int> removed;
  for (int row = 0; row < lv->topLevelItemCount(); ++row)
    if (lv->topLevelItem(row)->isSelected()) removed.push_back(row);
  if (removed.empty()) return;
  const int count = lv->topLevelItemCount();
  for (auto row = removed.rbegin(); row != removed.rend(); ++row) {
    delete lv->takeTopLevelItem(*row);
    if (*row < static_cast<int>(originalinfo.size()))
      originalinfo.erase(originalinfo.begin() + *row);
  }
  // DVD items keep their records, marks and choices row for row.
  if (!state.FileMode()) dvd.RemoveItems(removed, state.title_view);
  lv->clearSelection();
  const int select = SelectionAfterRemove(count, removed);
  if (select >= 0) lv->topLevelItem(select)->setSelected(true);
}

void TFmMain::ClearItems() {
  if (lv->topLevelItemCount() == 0) return;
  if (!services_.dialogs.Confirm(
          this, "",
          "Are you sure to remove all the files from filelist?\nNot delete from your computer."))
    return;
  lv->clear();
  originalinfo.clear();
  dvd.Reset();
}

void TFmMain::lvDblClick(int row) {
  QTreeWidgetItem* item = lv->topLevelItem(row);
  if (!item) return;
  // A row that ran keeps its whole log; one that could not start, its reason.
  QString log = item->data(0, kLogRole).toString();
  if (log.isEmpty()) log = RowDetails(row).join('\n');
  if (log.isEmpty()) return;
  if (!log_window_) log_window_ = new TLogWindow(services_.dialogs, this);
  log_window_->ShowLog(item->text(0), log);
}

}  // namespace fp
