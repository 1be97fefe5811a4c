// What is known of each source row: kept beside the list, row for row.
#pragma once

#include <string>

namespace fp {

struct Toriginalinfo {
  std::string path;           // a file's full path (file rows only)
  std::string frame_size;     // "W"x"H"
  std::string duration;       // "hh:mm:ss"
  std::string video_bitrate;  // kb/s in decimal digits (file rows only)
  std::string audio_bitrate;  // kb/s in decimal digits (file rows only)
  // How the picture is shown ("16:9"), when its pixels are not square.
  std::string display_aspect;
};

}  // namespace fp
