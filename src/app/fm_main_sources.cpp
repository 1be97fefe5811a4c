// The source list of the file edition: adding probed files, a folder's
// videos, removing and clearing rows.
#include <QCoreApplication>
#include <QTimer>
#include <QTreeView>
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

QString TFmMain::RowStatus(int row) const {
  return model->StatusText(row);
}

QStringList TFmMain::RowDetails(int row) const {
  return model->index(row, 0).data(kDetailsRole).toStringList();
}

bool TFmMain::AddOneFile(const std::string& path, std::string* why) {
  const std::vector<TNotAdded> missed = queue.AddFiles({path}, {});
  if (!missed.empty() && why) *why = missed.front().reason;
  return missed.empty();
}

void TFmMain::AddEach(const std::vector<std::string>& files, bool pump) {
  std::vector<TNotAdded> missed;
  // The probes keep the window answering: commands that would change the
  // list or start the queue must not run in between (see RunCommand).
  if (!closed_)
    missed = queue.AddFiles(files, [&] {
      if (pump) {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
      }
      // The window closed meanwhile: nobody waits for the rest.
      return !closed_;
    });
  if (closed_) return;
  if (!missed.empty()) services_.dialogs.Information(this, "", NotAddedText(missed));
  if (convert_waits_ && !Adding()) {
    convert_waits_ = false;
    // Once the add that held it back has returned.
    QTimer::singleShot(0, this, [this] { RunCommand(QStringLiteral("converter")); });
  }
}

void TFmMain::SelectFirstWhenNoneIs() {
  if (queue.Count() > 0 && !lv->selectionModel()->hasSelection())
    lv->selectionModel()->select(model->index(0, 0),
                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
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
  for (int row = 0; row < queue.Count(); ++row)
    if (lv->selectionModel()->isRowSelected(row, {})) removed.push_back(row);
  if (removed.empty()) return;
  const int count = queue.Count();
  // DVD items keep their records, marks and choices row for row.
  queue.Remove(removed, state.title_view);
  lv->clearSelection();
  const int select = SelectionAfterRemove(count, removed);
  if (select >= 0) SelectRow(select);
}

void TFmMain::ClearItems() {
  if (queue.Count() == 0) return;
  if (!services_.dialogs.Confirm(
          this, "",
          "Are you sure to remove all the files from filelist?\nNot delete from your computer."))
    return;
  queue.Clear();
  // The list is gone, and so is its journal.
  if (journal_) journal_->End();
}

void TFmMain::lvDblClick(int row) {
  if (!queue.Valid(row)) return;
  // A row that ran keeps its whole log; one that could not start, its reason.
  QString log = QString::fromStdString(queue.Item(row).log);
  if (log.isEmpty()) log = RowDetails(row).join('\n');
  if (log.isEmpty()) return;
  if (!log_window_) log_window_ = new TLogWindow(services_.dialogs, this);
  log_window_->ShowLog(model->index(row, 0).data().toString(), log);
}

}  // namespace fp
