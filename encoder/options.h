// The program's encoder command line ("-y -i INPUT <options> OUTPUT", in the
// option spellings of an old ffmpeg) and its translation to today's ffmpeg.
#pragma once

#include <string>
#include <vector>

#include "frame_rate.h"

namespace encoder {

struct TOption {
  std::string name;   // today's spelling, e.g. "-b:v"
  std::string value;  // empty for a flag
  bool has_value = false;
};

// -deinterlace (ours): whether interlaced pictures are made whole.
enum class TDeinterlace { Auto, Always, Never };

// -crop (ours): black bars found by a look at the input (auto), none cut,
// or given as T:B:L:R pixels of the stored picture.
enum class TCropMode { None, Auto, Given };
struct TCropBars {
  int top = 0, bottom = 0, left = 0, right = 0;
  bool Any() const { return top > 0 || bottom > 0 || left > 0 || right > 0; }
};

struct TEncodeJob {
  std::string input;
  std::string output;
  std::vector<TOption> options;  // translated, in the order given
  // The last value of each option this program acts on itself (later ones
  // override earlier ones, as in ffmpeg); empty when not given.
  std::string audio_codec;
  std::string audio_bitrate;
  std::string duration_limit;
  std::string format;
  std::string size;  // "-s"
  bool no_audio = false;
  bool no_video = false;
  // -keepaspect (ours): fit the picture into the size with black bars
  // rather than stretch it.
  bool keep_shape = false;
  // -deinterlace auto|always|never; auto when not given. An old ffmpeg's
  // bare -deinterlace flag reads as always.
  TDeinterlace deinterlace = TDeinterlace::Auto;
  // -crop auto|none|T:B:L:R; auto when not given. Cut only where the size
  // is free: an output at the source's size, or one fitted with -keepaspect.
  TCropMode crop = TCropMode::Auto;
  TCropBars crop_bars;  // the given bars, and the ones cut once judged
  // -maxab (ours): the audio bitrate goes no higher, in bit/s; 0 for none.
  // A device profile sets it, so that any quality the lists offer stays
  // within what the device plays.
  long max_audio_bitrate = 0;
  // -maxfps (ours): the frame rate goes no higher; unknown for no ceiling. A device profile sets
  // it; see frame_rate.h for how a source's rate is brought under it.
  TRate max_fps;
  // Set once telecined film was found and its frames restored.
  bool film_restored = false;
  // The source's picture rate where it is steady; unknown for a variable
  // one or one the source does not tell.
  TRate source_rate;
  // A file's tracks (ours): -audiotrack N converts its Nth audio track and
  // -subtitle N shows its Nth subtitle track (both from 1, as the program
  // lists them); -subfile PATH shows a subtitle file instead. 0: not given.
  int audio_track = 0;
  int subtitle_track = 0;
  std::string subtitle_file;
  // -level auto (ours) is replaced by the H.265 or H.264 level that the
  // output size needs (4.1 up to 1080p, 5.1 up to 4K); see options.cpp.
  // -keeplocation (ours): a phone's place tags are carried over too.
  bool keep_location = false;
  // -chapters T1,T2,... (ours): a DVD title's chapters start at these
  // times, in seconds; the output carries them as chapter markers.
  std::vector<double> chapters;
  // -noresume (ours): a long job starts afresh, keeping no segments that an
  // interrupted run of it left (segments.h).
  bool no_resume = false;
  // -segworkers N (ours): up to N of its segments are encoded side by side
  // (the program lends a job the slots its queue leaves free).
  int segment_workers = 1;
  // -jobrecord (ours): the output keeps its job's key from the moment it is
  // named, so that a run killed just after it cannot leave an output that
  // the same job run again does not know (names/job_record.h).
  bool record_job = false;
  std::string record_key;  // the key recorded, once the source was read
};

// Parses args (the command line without the program's name). Returns an
// error text for a command line that makes no sense, else empty.
std::string ParseCommandLine(const std::vector<std::string>& args, TEncodeJob& job);

// "T:B:L:R" (even pixel counts) as bars. False for a text that is none.
bool ParseCropBars(const std::string& text, TCropBars& bars);

// A bitrate as ffmpeg reads it: bits per second, with "k" (1000) or "M"
// (1000000) after the number. False for a text that is none.
bool ParseBitrate(const std::string& text, long& rate);

// The part of the source the output holds, as ffmpeg reads the last -ss,
// -t and -to given: where it starts ("" for the start) and how long it may
// run ("" for to the end): -t, else the time from the start up to -to.
struct TOutputRange {
  std::string start;
  std::string length;
};
TOutputRange OutputRange(const TEncodeJob& job);

// The options as ffmpeg arguments.
std::vector<std::string> Flatten(const std::vector<TOption>& options);

// True for the audio options that an AMR-NB encode fixes itself.
bool IsAudioOption(const TOption& option);

// text in lower case (ASCII letters only).
std::string Lowered(std::string text);

// True for a codec name that asks for AMR-NB.
bool IsAmrNbCodec(const std::string& codec);

}  // namespace encoder
