#include "convert.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "amr.h"
#include "console.h"
#include "ffmpeg_run.h"
#include "input_source.h"
#include "options.h"
#include "output_file.h"
#include "probe.h"
#include "stop_signal.h"

namespace encoder {
namespace {

enum class TRoute { Plain, AmrFile, Amr3gp };

// Debian's ffmpeg has no AMR-NB encoder, so we encode it ourselves for an
// .amr file, and for a .3gp that asks for it or names no audio codec (AMR-NB
// is the 3GP default).
TRoute RouteOf(const TEncodeJob& job) {
  std::string ext = Lowered(SplitOutputName(job.output).ext);
  if (ext == ".amr" || job.format == "amr") return TRoute::AmrFile;
  bool three_gp = job.format.empty() ? ext == ".3gp" : job.format == "3gp";
  if (three_gp && !job.no_audio && (job.audio_codec.empty() || IsAmrNbCodec(job.audio_codec)))
    return TRoute::Amr3gp;
  return TRoute::Plain;
}

int Stopped(const std::string& temp) {
  unlink(temp.c_str());
  return 128 + StopSignal();
}

}  // namespace

int RunConvert(const std::vector<std::string>& args) {
  TEncodeJob job;
  if (std::string error = ParseCommandLine(args, job); !error.empty()) {
    PrintError(error);
    return kExitBadCommand;
  }
  TInputSource source = OpenInputSource(job);
  if (!source.error.empty()) {
    PrintError(source.error);
    return source.bad_command ? kExitBadCommand : kExitFailed;
  }
  if (source.no_audio) job.no_audio = true;
  TRoute route = RouteOf(job);
  // A silent video has no audio to make AMR of: its 3GP gets the video alone.
  if (route == TRoute::Amr3gp && !source.feed && !HasAudioStream(job.input)) {
    job.no_audio = true;
    job.options.push_back({"-an", "", false});
    route = RouteOf(job);
  }
  int amr_mode = 0;
  if (route != TRoute::Plain && !AmrModeForBitrate(job.audio_bitrate, amr_mode)) {
    PrintError("the audio bitrate \"" + job.audio_bitrate + "\" is not a number");
    return kExitBadCommand;
  }

  CatchStopSignals();
  std::string temp = TemporaryNameFor(job.output);
  if (int err = ReserveFile(temp)) {
    std::string dir = SplitOutputName(job.output).dir;
    PrintError("cannot write in the output folder " + (dir.empty() ? "." : dir) + ": " +
               strerror(err));
    return kExitFailed;
  }

  TRunResult run;
  switch (route) {
    case TRoute::Plain:
      run = RunPlain(job, source, temp);
      break;
    case TRoute::AmrFile:
      run = RunAmrFile(job, source, temp, amr_mode);
      break;
    case TRoute::Amr3gp:
      run = RunAmr3gp(job, source, temp, amr_mode);
      break;
  }
  if (run.stopped || StopSignal() != 0) return Stopped(temp);
  if (run.start_error != 0) {
    unlink(temp.c_str());
    PrintError("ffmpeg was not found (" + FfmpegDescription() + "): " + strerror(run.start_error));
    return kExitNoFfmpeg;
  }
  if (run.status != 0) {
    unlink(temp.c_str());
    return run.status;
  }
  // ffmpeg ends well on a cut-off input too.
  if (source.feed && !source.feed->Error().empty()) {
    unlink(temp.c_str());
    PrintError(source.feed->Error());
    return kExitFailed;
  }
  struct stat st;
  if (stat(temp.c_str(), &st) != 0 || st.st_size == 0) {
    unlink(temp.c_str());
    PrintError("ffmpeg ended without writing the output");
    return kExitFailed;
  }
  std::string used;
  if (int err = PublishFile(temp, job.output, used)) {
    unlink(temp.c_str());
    PrintError("cannot name the output: " + std::string(strerror(err)));
    return kExitFailed;
  }
  if (used != job.output) PrintLine("Output: " + used);
  return 0;
}

}  // namespace encoder
