// The main window's side of the preview: what a row plays, and the commands
// handed to the preview driver.
#include <QFrame>
#include <filesystem>

#include "app/fm_main.h"
#include "convert/dvd_job.h"

namespace fp {

// The driver reaches the window only through these callbacks, so it reads the selected row, the
// mode and each row's item when it calls them, not when they are set up.
void TFmMain::CreatePreview() {
  TPreviewHost host;
  host.state = &state;
  host.pane = pl_play;
  host.end_timer = Timer1;
  host.file_mode = [this] { return state.FileMode(); };
  host.selected_row = [this] { return FirstSelectedRow(); };
  host.item_of = [this](int row) { return PreviewItem(row); };
  host.set_status = [this](int row, const QString& text) { PreviewStatus(row, text); };
  host.set_play_time = [this](const QString& text) { held.SetPlayTime(text); };
  host.set_play_bar = [this](int position) { held.SetPlayBarPosition(position); };
  host.play_bar_position = [this] { return held.PlayBarPosition(); };
  host.warn = [this](const std::string& text) { services_.dialogs.Warning(this, "", text); };
  host.hint = [this](const std::string& text) { held.SetHint(QString::fromStdString(text)); };
  preview_ = std::make_unique<TPreviewDriver>(std::move(host), MpvPreviewLibrary());
}

TPreviewItem TFmMain::PreviewItem(int row) const {
  TPreviewItem item;
  // A row outside the list gives an empty item, with no source, name or duration.
  if (!queue.Valid(row)) return item;
  item.duration = queue.Item(row).source.duration;
  // A file row plays its file directly and is named by the file name alone, without its folder.
  if (state.FileMode()) {
    item.source = queue.Item(row).source.path;
    item.name = std::filesystem::path(item.source).filename().string();
    return item;
  }
  item.name = queue.Item(row).shown;
  // A row past the DVD items gets a name and duration but no source.
  if (row >= static_cast<int>(dvd.items.size())) return item;
  // A DVD item plays from its record's own start sector, with its chosen tracks.
  const TConvertInfo& info = dvd.items[row];
  const std::string root = DvdRootOf(info.path);
  // With no DVD root found for the item's path, the source stays empty. An item with runs is
  // addressed by those runs instead of by one sector range.
  if (!root.empty())
    item.source = info.runs.empty()
                      ? DvdSourceAddress(TitleSetOf(info.path), info.start_sector, info.end_sector,
                                         info.audio_id, info.subtitle_id, root)
                      : DvdSourceAddress(TitleSetOf(info.path), info.runs, info.audio_id,
                                         info.subtitle_id, root);
  return item;
}

// Calls preview_ without a check, so CreatePreview must run before any play-bar or button command.
void TFmMain::PlayPreview() {
  preview_->PlayCommand();
}

void TFmMain::StopPlay() {
  preview_->StopCommand();
}

void TFmMain::PausePlay() {
  preview_->PauseCommand();
}

void TFmMain::PlayBarMouseDown() {
  preview_->PlayBarMouseDown();
}

void TFmMain::PlayBarMouseUp() {
  preview_->PlayBarMouseUp();
}

}  // namespace fp
