// Where ffmpeg reads the job's input from: a file, or, for a DVD source
// address ("vts://..."), a stream we feed into its standard input.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "options.h"

namespace encoder {

// The bytes of an input that ffmpeg reads from its standard input.
class TInputFeed {
 public:
  virtual ~TInputFeed() = default;
  // Fills chunk with the next bytes; false at the end or on an error.
  virtual bool Next(std::string& chunk) = 0;
  // Set when the input could not be read to its end.
  virtual std::string Error() const = 0;
};

struct TInputSource {
  std::vector<std::string> options;  // input options, before "-i"
  std::string ffmpeg_input;          // what follows ffmpeg's "-i"
  // The streams to convert: "-map" (and "-filter_complex") arguments. Both
  // empty: ffmpeg chooses.
  std::vector<std::string> video_map;
  std::vector<std::string> audio_map;
  std::vector<std::string> subtitle_map;  // a subtitle kept as a stream
  // More inputs after the first ("-i" and a subtitle file, or a DVD
  // title's chapters), each ending in "-i" and its name.
  std::vector<std::string> extra_inputs;
  // Output options that the input brings (its chapters' map, its streams'
  // languages, a kept sub-picture's size), after the job's own so that
  // they win where both speak of a stream.
  std::vector<std::string> output_options;
  // Where the output starts in ffmpeg's time ("-ss" seconds after the
  // earliest time stamp of the input), or "": a DVD range's first picture.
  std::string output_start;
  bool no_audio = false;             // there is no audio to convert
  std::shared_ptr<TInputFeed> feed;  // set when ffmpeg reads standard input
  // For a fed input: a feed of up to bytes of it from the share at (0..1)
  // of its length on, to look at before converting; null when it cannot.
  std::function<std::shared_ptr<TInputFeed>(double at, int64_t bytes)> sample;
  // For a fed input encoded in segments: copies it into the segment
  // folder and makes source read the copy (dvd_stage.h); "" or why it
  // cannot. Unset: the input is converted in one run.
  std::function<std::string(const std::string& folder, TInputSource& source)> stage;
  std::string error;         // set when the input cannot be used
  bool bad_command = false;  // the error lies in the command line
};

TInputSource OpenInputSource(const TEncodeJob& job);

// False when the output takes no picture: -vn, or an audio container.
bool WantsVideo(const TEncodeJob& job);

}  // namespace encoder
