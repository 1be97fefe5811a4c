// What a probe of a file tells: the figures its banner gives, and how the
// probe itself ended.
#pragma once

#include <string>

namespace fp {

struct TProbeResults {
  std::string probe_duration;    // "hh:mm:ss"
  std::string probe_total_kbps;  // digits, or empty
  std::string probe_video_kbps;
  std::string probe_audio_kbps;
  std::string probe_size;            // "WxH", or empty
  std::string probe_display_aspect;  // "16:9" for pixels that are not square, or empty
};

// How a probe ended, for telling why a file was not added.
struct TProbeOutcome {
  bool started = false;
  std::string start_error;  // why the encoder could not be started
  bool timed_out = false;   // it had to be ended at the deadline
  std::string output;       // everything it printed
};

}  // namespace fp
