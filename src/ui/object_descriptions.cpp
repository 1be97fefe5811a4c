#include "ui/object_descriptions.h"

namespace fp {

const std::vector<TObjectDescription>& ObjectDescriptions() {
  static const std::vector<TObjectDescription> descriptions = {
      {"file", "File", "File menu (Alt+F)"},
      {"dvdfile", "File", "DVD menu (Alt+F)"},
      {"settings", "Settings", "What happens after converting (Alt+S, Ctrl+,)"},
      {"help", "Help", "Help menu (Alt+H)"},
      {"openfiles", "Add Files", "Add video files (Ctrl+O)"},
      {"openfolder", "Add Folder", "Add the video files of a folder (Ctrl+Shift+O)"},
      {"dvdopen", "Add DVD", "Add a DVD disc, folder or disc image (Ctrl+O)"},
      {"ifoopen", "Add IFO", "Add IFO files (Ctrl+Shift+O)"},
      {"remove", "Remove", "Remove the selected rows from the list (Delete)"},
      {"clear", "Clear", "Clear the list (Ctrl+Delete)"},
      {"chapter", "Chapters", "Show the DVD's chapters or only its titles"},
      {"cutter", "Cutter", "Cut DVD movies"},
      {"profiles", "Output profile", "Choose the output profile"},
      {"play_bar", "Play position", "Where the preview is; the arrow keys move it"},
      {"play", "Play", "Play the selected row (Space in the list)"},
      {"pause", "Pause", "Pause or go on playing (Space in the list)"},
      {"stopplay", "Stop playing", "Stop playing"},
      {"play_time", "Elapsed time", "The elapsed playing time"},
      {"converter", "Convert", "Convert the list (Ctrl+Return)"},
      {"stopconverter", "Stop", "Stop converting (Esc)"},
      {"browse", "Choose output folder", "Choose the folder converted files go to"},
      {"open", "Open output folder", "Open the folder converted files go to"},
      {"hint", "Hint", ""},
  };
  return descriptions;
}

}  // namespace fp
