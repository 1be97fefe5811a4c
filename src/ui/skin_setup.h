// Puts the skin on the main window and holds the objects the program writes.
#pragma once

#include <QString>

#include "skin/skin.h"

namespace fp {

// The four skin objects the program changes. A writer of an object that the
// skin does not have does nothing.
class THeldSkinObjects {
 public:
  void SetHint(const QString& text) { Write(hint_text_, hint_control_, text); }
  void SetProfileText(const QString& text) { Write(profile_text_, profile_control_, text); }
  void SetPlayTime(const QString& text) { Write(play_time_text_, play_time_control_, text); }
  int PlayBarPosition() const { return play_bar_ ? play_bar_->GetPosition() : 0; }
  void SetPlayBarPosition(int position);

  // Fetches the root object anew for each name, as the engine expects.
  void Hold(skin::ISkin& skin, QWidget* window);

  skin::ISkinObject* hint = nullptr;
  skin::ISkinObject* profilestext = nullptr;
  skin::ISkinObject* play_time = nullptr;
  skin::ISkinObject* play_bar = nullptr;

 private:
  static void Write(skin::ISkinText* text, skin::ISkinControl* control, const QString& value);

  skin::ISkinText* hint_text_ = nullptr;
  skin::ISkinControl* hint_control_ = nullptr;
  skin::ISkinText* profile_text_ = nullptr;
  skin::ISkinControl* profile_control_ = nullptr;
  skin::ISkinText* play_time_text_ = nullptr;
  skin::ISkinControl* play_time_control_ = nullptr;
  skin::ISkinSlider* play_bar_ = nullptr;
  skin::ISkinControl* play_bar_control_ = nullptr;
};

inline constexpr const char* kMainFormName = "qelvudoraradudavo";

// Loads folder/skn.skn and applies the main form to window; raises
// skin::TSkinError when the skin file or the form cannot be used.
void SetupSkin(skin::ISkin& skin, QWidget* window, const QString& program_folder,
               THeldSkinObjects& held);

}  // namespace fp
