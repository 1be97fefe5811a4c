// What is known of each source row: kept beside the list, row for row.
#pragma once

#include <string>
#include <vector>

namespace fp {

// The duration text of a source that does not tell how long it is (a raw
// stream, a file written as a stream): the Time column
// says so, and the text reads as 0 seconds wherever a figure is taken.
inline constexpr const char* kUnknownDuration = "unknown";

// An audio or subtitle track of a file, as the probe tells it.
struct TFileTrack {
  std::string language;  // "eng", or "" when the file does not say
  std::string codec;     // "aac", "subrip", "dvd_subtitle" ...
  int channels = 0;      // audio
  bool picture = false;  // a subtitle made of pictures
  std::string title;     // the track's own name, or ""
  std::string path;      // a subtitle file beside the source
};

struct Toriginalinfo {
  std::string path;           // a file's full path (file rows only)
  std::string frame_size;     // "W"x"H"
  std::string duration;       // "hh:mm:ss", or kUnknownDuration
  std::string video_bitrate;  // kb/s in decimal digits (file rows only)
  std::string audio_bitrate;  // kb/s in decimal digits (file rows only)
  // How the picture is shown ("16:9"), when its pixels are not square.
  std::string display_aspect;
  // File rows: the tracks to choose from, in the file's order (a subtitle
  // file beside it last), and the choices: an audio position (0, the
  // first) and a subtitle position (0 for none, else 1 + a subtitles index).
  std::vector<TFileTrack> audio_tracks = {};
  std::vector<TFileTrack> subtitles = {};
  int audio_choice = 0;
  int subtitle_choice = 0;
  bool hdr = false;  // a PQ or HLG picture
  // False for a file of sound alone: its frame_size is then only the size
  // an estimate assumes, not a picture's, and the list shows none.
  bool has_picture = true;
  // Pictures a second as the encoder's -r takes them ("30000/1001", "25"),
  // or "" when unknown; a variable rate (a phone's, a screen recording's)
  // is told apart, its figure being only an average.
  std::string frame_rate = {};
  bool variable_rate = false;
};

}  // namespace fp
