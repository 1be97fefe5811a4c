#include "ui/skin_setup.h"

namespace fp {

void THeldSkinObjects::Write(skin::ISkinText* text, skin::ISkinControl* control,
                             const QString& value) {
  if (!text) return;
  text->SetText(value);
  if (control) control->Redraw();
}

void THeldSkinObjects::SetPlayBarPosition(int position) {
  if (!play_bar_) return;
  play_bar_->SetPosition(position);
  if (play_bar_control_) play_bar_control_->Redraw();
}

void THeldSkinObjects::Hold(skin::ISkin& skin, QWidget* window) {
  auto find = [&](const char* name) -> skin::ISkinObject* {
    skin::ISkinObject* root = skin.GetWindowObject(window);
    return root ? root->FindObject(QString::fromLatin1(name)) : nullptr;
  };
  if ((profilestext = find("profilestext"))) {
    profile_text_ = profilestext->QueryText();
    profile_control_ = profilestext->QueryControl();
  }
  if ((play_time = find("play_time"))) {
    play_time_text_ = play_time->QueryText();
    play_time_control_ = play_time->QueryControl();
  }
  if ((hint = find("hint"))) {
    hint_text_ = hint->QueryText();
    hint_control_ = hint->QueryControl();
  }
  if ((play_bar = find("play_bar"))) {
    play_bar_ = play_bar->QuerySlider();
    play_bar_control_ = play_bar->QueryControl();
  }
}

void SetupSkin(skin::ISkin& skin, QWidget* window, const QString& program_folder,
               THeldSkinObjects& held) {
  skin.LoadSkin(program_folder + "/skn.skn");
  skin.ApplySkin(window);
  skin.ApplyForm(window, QString::fromLatin1(kMainFormName));
  held.Hold(skin, window);
}

}  // namespace fp
