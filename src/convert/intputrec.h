// The encoder job record: one per process, filled field by field per job.
#pragma once

#include <string>

namespace fp {

struct intputrec {
  std::string input;              // source path, or a DVD source address
  std::string output;             // full path of the output file
  std::string encoder_path;       // program folder + "register.dat"
  std::string work_dir;           // program folder with its trailing separator
  std::string video_opt;          // " -r RATE -b N", " -b N" or empty
  std::string audio_bitrate_opt;  // " -ab N" or empty
  int total_seconds = 0;          // the source's duration: the progress denominator
  std::string format_opt;         // the profile's option line, or a disc target
  std::string size_opt;           // " -s WxH" or empty
  std::string audio_rate_opt;     // " -ar N " or empty
  std::string channels_opt;       // " -ac N"
  std::string aspect_opt;         // " -aspect R" or empty
  std::string limit_opt;          // " -t hh:mm:ss" for DVD items, else empty
  // A file's chosen tracks and what else it keeps (" -audiotrack 2
  // -subtitle 1 -keeplocation"), and a subtitle file to show; empty for the
  // defaults. A DVD title's chapters for a container that keeps them
  // (" -chapters 0,3,6.040"), else empty for DVD items.
  std::string track_opt;
  std::string subtitle_file;
  // What the preparation tells of the job beyond its fields ("The output
  // name was shortened ..."); empty for none. The runner heads the job's log
  // with it.
  std::string output_note;
};

}  // namespace fp
