// The main window's state: the edition, what runs, what is chosen.
#pragma once

#include <string>

#include "preview/play_state.h"

namespace fp {

struct TMainState : TPlayState {
  std::string exe_name;        // the executable's file name as started
  std::string output_folder;   // where output goes
  bool title_view = true;      // DVD list: titles only, or titles and chapters
  int selected_profile = -1;   // the profile entry last pointed at or applied
  int applied_profile = 0;     // the profile whose catalogue block is applied
  int selected_category = -1;  // the picker category last shown
  int current_item = 0;        // the row the last job started, probe or listing concerns
  int finish_action = 0;       // after the last job: 0 nothing, 1 open folder, 2 power off
  int sub_panel_offset = 0;    // picker: first video page to its sub-panels

  // File mode unless the executable's name holds "dvd", in any case.
  bool FileMode() const;
};

}  // namespace fp
