// The encoder options of a job, built from the current profile, the four
// option lists and what is known of the source.
#pragma once

#include <string>

#include "convert/intputrec.h"
#include "profiles/catalogue.h"
#include "profiles/deinterlace.h"
#include "profiles/option_lists.h"
#include "sources/toriginalinfo.h"

namespace fp {

struct TOptionContext {
  int profile = 0;        // the selected profile code
  std::string extension;  // the profile extension, compared with case
  bool file_mode = true;
  const TOptionLists* lists = nullptr;
  const TVideoRateSlots* rate_slots = nullptr;
  const Toriginalinfo* source = nullptr;  // the row being converted
  char decimal_point = '.';               // the system's
  // The device's highest frame rate (the option line's -maxfps); 0 for none.
  double max_fps = 0;
};

// The highest frame rate an option line allows (-maxfps); 0 for none.
double MaxFrameRate(const std::string& option_line);

// Each raises TNumberError when a figure it needs is not a number.
std::string SizeOption(const TOptionContext& c);
std::string AspectOption(const TOptionContext& c, const std::string& size_option);
// " -r RATE -b N": the rate the job writes (the source's, brought evenly
// under the device's ceiling) and the video bitrate. " -b N" alone when the
// source's rate varies or is not known: the encoder then keeps the
// pictures' own times (and a ceiling, -maxfps, itself).
std::string VideoOption(const TOptionContext& c);
std::string AudioBitrateOption(const TOptionContext& c);
std::string AudioRateOption(const TOptionContext& c, const std::string& audio_bitrate_option);
std::string ChannelsOption(const TOptionContext& c);
std::string TargetOption(const TOptionContext& c);

// Asks the encoder to fit the picture into the job's size with black bars
// instead of stretching it (nothing when the job sets no size).
void KeepShape(intputrec& job);

// Tells the encoder how to treat interlaced pictures, after the channels
// (the one option every job builds afresh); automatic is the encoder's own
// way, so that command line stays as it was.
void Deinterlace(intputrec& job, TDeinterlace mode);
// The black-bar choice for the encoder's -crop ("auto", "none" or
// "T:B:L:R"): only what is not automatic, as with Deinterlace.
void Crop(intputrec& job, const std::string& choice);

// The option fields of a job, in the order a job prepares them; a disc
// profile's target replaces the profile's own option line. total_seconds,
// input, output and limit_opt are the caller's.
void BuildJobOptions(const TOptionContext& c, intputrec& job);

}  // namespace fp
