// The part of the main window's state the preview reads and sets.
#pragma once

namespace fp {

struct TPlayState {
  bool converting = false;
  bool playing = false;
  bool paused = false;
  bool seek_drag = false;  // the mouse holds the play bar
};

}  // namespace fp
