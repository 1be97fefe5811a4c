// The two arrangements of the main window: files, or DVD titles.
#include <QComboBox>
#include <QLineEdit>
#include <QTreeView>

#include "app/fm_main.h"
#include "ui/main_anchors.h"
#include "ui/main_layout.h"

namespace fp {

void TFmMain::ShowSkinObject(const char* name, bool visible) {
  if (skin_failed_) return;
  skin::ISkinObject* root = Skin1->GetWindowObject(this);
  if (skin::ISkinObject* object = root ? root->FindObject(QString::fromLatin1(name)) : nullptr)
    object->SetVisible(visible);
}

// The field and the buttons are placed as in the window at its least size;
// their anchors carry them as it grows.
void TFmMain::PlaceOutputButtons(const QRect& field) {
  Place(ed_output, field, layout::kOutputRowAnchor);
  if (skin_failed_) return;
  skin::ISkinObject* root = Skin1->GetWindowObject(this);
  if (!root) return;
  int left = field.right() + 1 + layout::kOutputButtonGap;
  for (const char* name : {"browse", "open"}) {
    skin::ISkinObject* button = root->FindObject(QString::fromLatin1(name));
    if (!button) continue;
    button->MoveTo(left, field.top() + (field.height() - layout::kOutputButtonHeight) / 2);
    left += layout::kOutputButtonWidth + layout::kOutputButtonGap;
  }
}

// The list with the track lists above it and the output row below it.
void TFmMain::PlaceListWithTracks() {
  Place(lv, layout::kListTitleMode, layout::kListAnchor);
  Place(cb_audio, layout::kAudioList, layout::kAudioListAnchor);
  cb_audio->show();
  Place(cb_subtitle, layout::kSubtitleList, layout::kSubtitleListAnchor);
  cb_subtitle->show();
  PlaceOutputButtons(layout::kOutputTitleMode);
}

void TFmMain::ApplyFileModeArrangement() {
  model->SetHeader(0, QStringLiteral("File Name"));
  lv_checkboxes = false;
  model->SetCheckable(false);
  cb_angle->hide();
  // A file offers its audio tracks and subtitles in the same lists as a DVD
  // item, so the output row moves below the list as in the title mode.
  PlaceListWithTracks();
  for (const char* name : layout::kTitleOnlyObjects) ShowSkinObject(name, false);
  for (const char* name : layout::kTrackObjects) ShowSkinObject(name, true);
  for (const char* name : layout::kFileOnlyObjects) ShowSkinObject(name, true);
  state.sub_panel_offset = layout::kSubPanelOffset;
}

void TFmMain::ApplyTitleModeArrangement() {
  model->SetHeader(0, QStringLiteral("Title"));
  lv_checkboxes = true;
  model->SetCheckable(true);
  PlaceListWithTracks();
  for (const char* name : layout::kFileOnlyObjects) ShowSkinObject(name, false);
  for (const char* name : layout::kTitleOnlyObjects) ShowSkinObject(name, true);
  state.sub_panel_offset = layout::kSubPanelOffset;
}

}  // namespace fp
