// The main window's side of the preview: what a row plays, and the commands
// handed to the preview driver.
#include <QFrame>
#include <QTreeWidget>
#include <filesystem>

#include "app/fm_main.h"

namespace fp {

void TFmMain::CreatePreview() {
  TPreviewHost host;
  host.state = &state;
  host.pane = pl_play;
  host.end_timer = Timer1;
  host.file_mode = [this] { return state.FileMode(); };
  host.selected_row = [this] { return FirstSelectedRow(); };
  host.item_of = [this](int row) { return PreviewItem(row); };
  host.set_status = [this](int row, const QString& text) { SetRowStatus(row, text); };
  host.set_play_time = [this](const QString& text) { held.SetPlayTime(text); };
  host.set_play_bar = [this](int position) { held.SetPlayBarPosition(position); };
  host.play_bar_position = [this] { return held.PlayBarPosition(); };
  host.warn = [this](const std::string& text) { services_.dialogs.Warning(this, "", text); };
  host.hint = [this](const std::string& text) { held.SetHint(QString::fromStdString(text)); };
  preview_ = std::make_unique<TPreviewDriver>(std::move(host), MpvPreviewLibrary());
}

int TFmMain::FirstSelectedRow() const {
  for (int row = 0; row < lv->topLevelItemCount(); ++row)
    if (lv->topLevelItem(row)->isSelected()) return row;
  return -1;
}

TPreviewItem TFmMain::PreviewItem(int row) const {
  TPreviewItem item;
  if (row < 0 || row >= static_cast<int>(originalinfo.size())) return item;
  item.duration = originalinfo[row].duration;
  if (state.FileMode()) {
    item.source = originalinfo[row].path;
    item.name = std::filesystem::path(item.source).filename().string();
  } else {
    if (QTreeWidgetItem* line = lv->topLevelItem(row)) item.name = line->text(0).toStdString();
    // A DVD row plays its source address, built from the row's DVD record
    // with the record's own start sector; until DVD rows carry one there is
    // nothing to play and the driver says so.
  }
  return item;
}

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
