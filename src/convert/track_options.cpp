#include "convert/track_options.h"

namespace fp {

std::string TrackOptions(const Toriginalinfo& info, std::string& subtitle_file) {
  subtitle_file.clear();
  std::string options;
  if (info.audio_choice > 0 && info.audio_choice < static_cast<int>(info.audio_tracks.size()))
    options += " -audiotrack " + std::to_string(info.audio_choice + 1);
  const int sub = info.subtitle_choice - 1;
  if (sub >= 0 && sub < static_cast<int>(info.subtitles.size())) {
    if (!info.subtitles[sub].path.empty())
      subtitle_file = info.subtitles[sub].path;
    else
      options += " -subtitle " + std::to_string(sub + 1);
  }
  return options;
}

}  // namespace fp
