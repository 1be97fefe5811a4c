// Probe mode ("register.dat -i PATH"): reads the file's streams with
// libavformat and prints a banner in ffmpeg's dialect for the program's parsers.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "frame_rate.h"
#include "stream_facts.h"

namespace encoder {

// Prints the banner (or one error line) and returns the exit status, which is
// 1 either way, as ffmpeg's is when it is given an input and no output.
int RunProbe(const std::string& path);
// The same for one file of many: the time to read it runs until deadline.
int ProbeFile(const std::string& path, std::chrono::steady_clock::time_point deadline);
// The constant time a file may take, counted from when it is asked for.
std::chrono::steady_clock::duration ProbeTimeLimit();

struct TSubtitleFacts {
  int index = 0;         // the stream's number in the file
  bool picture = false;  // pictures, not text
  std::string codec;
};

struct TSourceFacts {
  bool has_audio = true;         // true when it cannot be told
  double seconds = -1;           // the duration; negative when unknown
  bool seconds_guessed = false;  // told from the bitrate and the file's size
  // The rest is known only when the streams could be read.
  bool read = false;
  int video_stream = -1;  // the first picture that is not a cover
  int cover_stream = -1;  // an attached picture (a song's cover)
  int audio_streams = 0;
  std::vector<TSubtitleFacts> subtitles;        // in file order
  TRotation rotation;                           // of the video stream
  std::string video_codec;                      // its decoder's name ("h264"); "" unknown
  int width = 0, height = 0;                    // its stored size; 0 unknown
  AVFieldOrder field_order = AV_FIELD_UNKNOWN;  // what its flags say of fields
  bool hdr = false;                             // PQ or HLG
  double peak_nits = 0;                         // from the stream's metadata; 0: none
  TRate frame_rate;                             // of video_stream; unknown when not told
  bool variable_rate = false;                   // its pictures come at their own times
  TRate peak_rate;                              // a variable rate's busiest stretch
  bool has_date = false;                        // a creation time or date in the metadata
  // Where each stream ends, in seconds from the file's start (which is where
  // ffmpeg's output time starts); negative when the file does not tell.
  double video_end = -1;           // of video_stream
  std::vector<double> audio_ends;  // of each audio track, in file order
};
// What a conversion needs to know of its input file before and after.
TSourceFacts ReadSourceFacts(const std::string& path);

// The muxer ffmpeg would pick for output by its name, or empty.
std::string MuxerFor(const std::string& output);

// Why path cannot be read as an input file (a FIFO, a device, a folder, a
// missing file), or empty for a regular file.
std::string NotARegularFile(const std::string& path);

}  // namespace encoder
