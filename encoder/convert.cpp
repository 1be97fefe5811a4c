#include "convert.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "amr.h"
#include "completeness.h"
#include "console.h"
#include "ffmpeg_run.h"
#include "file_streams.h"
#include "input_source.h"
#include "interlace.h"
#include "job_rate.h"
#include "names/job_key.h"
#include "names/job_record.h"
#include "names/segment_share.h"
#include "options.h"
#include "output_file.h"
#include "picture_shape.h"
#include "probe.h"
#include "segments.h"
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

// Matroska writes each track's default flag as the stream's disposition has
// it, and a DVD's streams, a filter's picture or a source's second track
// have none: players would then find no track meant to be played. The first
// of each kind is marked instead; a kept subtitle marks itself.
void MarkDefaultTracks(TEncodeJob& job) {
  const std::string muxer = Lowered(job.format.empty() ? MuxerFor(job.output) : job.format);
  if (muxer == "matroska" || muxer == "webm")
    job.options.push_back({"-default_mode", "infer_no_subs", true});
}

int Stopped(const std::string& temp) {
  unlink(temp.c_str());
  return 128 + StopSignal();
}

// A failure after the run: the temporary file goes, one line says why.
int Failed(const std::string& temp, const std::string& why) {
  unlink(temp.c_str());
  PrintError(why);
  return kExitFailed;
}

// How far the output should reach: the source's part that the job asks for.
double ExpectedOf(const TEncodeJob& job, const TSourceFacts& facts) {
  const TOutputRange range = OutputRange(job);
  return ExpectedSeconds(OutputSeconds(job, facts), range.length, range.start);
}

// Whether the output reached the size the job limits it to (-fs): ffmpeg
// ends it there, short of the source's end by the job's own choice.
bool SizeLimitReached(const TEncodeJob& job, off_t size) {
  std::string limit;
  for (const TOption& o : job.options)
    if (o.name == "-fs") limit = o.value;
  long bytes = 0;
  return !limit.empty() && ParseBitrate(limit, bytes) && bytes > 0 && size >= bytes;
}

// Runs the route into the reserved file and publishes it when all is well.
// resume_key: set when the job is encoded in segments (segments.h).
int RunInto(const TEncodeJob& job, const TInputSource& source, TRoute route, int amr_mode,
            const TSourceFacts& facts, const TOutputTarget& out,
            const std::optional<std::string>& resume_key, const std::string& record_key) {
  const std::string& temp = out.temp;
  const double expected = ExpectedOf(job, facts);
  TRunResult run;
  TJoinedSegments joined;
  switch (route) {
    case TRoute::Plain:
      if (!resume_key) {
        run = RunPlain(job, source, out);
        break;
      }
      run = RunSegmented(job, source, out, *resume_key, expected, joined);
      // A codec that Matroska cannot hold, or a container that takes no
      // copied stream: the job is still one ffmpeg can do in one run. Not
      // so where runs share the segments: each would make the whole film.
      if (!run.stopped && StopSignal() == 0 && run.start_error == 0 && run.status != 0 &&
          run.status != names::kExitSegmentsLeftToOthers && !names::SharedSegments()) {
        PrintLine("The segments could not be made or joined; converting in one run");
        if (ftruncate(out.fd, 0) != 0) return Failed(temp, strerror(errno));
        run = RunPlain(job, source, out);
      }
      break;
    case TRoute::AmrFile:
      run = RunAmrFile(job, source, out, amr_mode);
      break;
    case TRoute::Amr3gp:
      run = RunAmr3gp(job, source, out, amr_mode);
      break;
  }
  if (run.stopped || StopSignal() != 0) return Stopped(temp);
  if (run.status == names::kExitSegmentsLeftToOthers && run.start_error == 0) {
    unlink(temp.c_str());
    return run.status;
  }
  if (run.start_error != 0) {
    unlink(temp.c_str());
    PrintError("ffmpeg was not found (" + FfmpegDescription() + "): " + strerror(run.start_error));
    return kExitNoFfmpeg;
  }
  // A source that could not be read whole says why, whether or not ffmpeg
  // ended well on the cut-off input.
  if (source.feed && !source.feed->Error().empty()) return Failed(temp, source.feed->Error());
  if (run.status != 0) {
    unlink(temp.c_str());
    return run.status;
  }
  struct stat st;
  if (fstat(out.fd, &st) != 0 || st.st_size == 0)
    return Failed(temp, "ffmpeg ended without writing the output");
  if (std::string shortfall = ShortfallMessage(static_cast<double>(run.reached_us) / 1e6, expected,
                                               facts.seconds_guessed);
      !shortfall.empty() && !SizeLimitReached(job, st.st_size))
    return Failed(temp, shortfall);
  // A file that tells no date of its own keeps the one it had on disk.
  if (!source.feed && facts.read && !facts.has_date) CopyModificationTime(job.input, out.fd);
  // Recorded before it is named: a kill between the two would otherwise
  // leave an output that the same job, run again, converts a second time.
  if (!record_key.empty() && !names::RecordJobOnFile(out.fd, job.output, record_key))
    PrintLine("The output could not keep the record of its job");
  std::string used;
  if (int err = PublishFile(out.fd, temp, job.output, used))
    return Failed(temp, "cannot name the output: " + std::string(strerror(err)));
  joined.Done();
  if (used != job.output) {
    // A record kept beside the file is kept by its name.
    if (!record_key.empty()) names::RecordJob(used, record_key);
    PrintLine("Output: " + used);
  }
  return 0;
}

}  // namespace

int RunConvert(const std::vector<std::string>& args) {
  TEncodeJob job;
  if (std::string error = ParseCommandLine(args, job); !error.empty()) {
    PrintError(error);
    return kExitBadCommand;
  }
  // A name the folder cannot hold would fail only when the finished file is
  // named: told before anything is encoded.
  if (const TOutputName name = SplitOutputName(job.output);
      name.stem.size() + name.ext.size() > names::NameMax(name.dir)) {
    PrintError("cannot write the output " + job.output + ": " + strerror(ENAMETOOLONG));
    return kExitFailed;
  }
  TInputSource source = OpenInputSource(job);
  if (!source.error.empty()) {
    PrintError(source.error);
    return source.bad_command ? kExitBadCommand : kExitFailed;
  }
  if (source.no_audio) job.no_audio = true;
  const TSourceFacts facts = source.feed ? TSourceFacts{} : ReadSourceFacts(job.input);
  if (!source.feed) {
    if (std::string error = MapFileStreams(job, source, facts); !error.empty()) {
      PrintError(error);
      return kExitFailed;
    }
  }
  MarkDefaultTracks(job);
  TRoute route = RouteOf(job);
  // A silent video has no audio to make AMR of: its 3GP gets the video alone.
  if (route == TRoute::Amr3gp && !source.feed && !facts.has_audio) {
    job.no_audio = true;
    job.options.push_back({"-an", "", false});
    route = RouteOf(job);
  }
  int amr_mode = 0;
  if (route != TRoute::Plain && !AmrModeForBitrate(job.audio_bitrate, amr_mode)) {
    PrintError("the audio bitrate \"" + job.audio_bitrate + "\" is not a number");
    return kExitBadCommand;
  }

  // The source as it is now, before it is read: the key the program
  // computed as it started the job.
  if (job.record_job) job.record_key = names::JobKeyOfCommand(args);
  const std::string record_key = job.record_key;
  CatchStopSignals();
  // What the look found is told once the output has a place: a job that
  // cannot write says that alone.
  std::vector<std::string> looked;
  if (!MakePicturesWhole(job, source, facts, looked)) return 128 + StopSignal();
  // Fitted after the look: a crop changes the shape that is fitted.
  KeepShape(job, source);
  FitFrameRate(job, source, facts);
  RemoveLeftovers(job.output);
  RemoveOldSegments(job.output);
  if (!facts.variable_rate) job.source_rate = facts.frame_rate;
  std::optional<std::string> resume_key;
  // A disc's title is as long as its -t says; a length guessed from the
  // bitrate tells no place to cut.
  if (route == TRoute::Plain && (source.stage || (facts.read && !facts.seconds_guessed)) &&
      EncodesInSegments(job, source, ExpectedOf(job, facts)))
    resume_key = ResumeKey(args);
  TOutputTarget out;
  out.temp = TemporaryNameFor(job.output);
  if (int err = ReserveFile(out.temp, out.fd)) {
    std::string dir = SplitOutputName(job.output).dir;
    PrintError("cannot write in the output folder " + (dir.empty() ? "." : dir) + ": " +
               strerror(err));
    return kExitFailed;
  }
  for (const std::string& line : looked) PrintLine(line);
  // ffmpeg writes through the descriptor, whose name tells no container.
  if (job.format.empty()) out.muxer = MuxerFor(job.output);
  out.by_descriptor = !job.format.empty() || !out.muxer.empty();
  const int status = RunInto(job, source, route, amr_mode, facts, out, resume_key, record_key);
  close(out.fd);
  return status;
}

}  // namespace encoder
