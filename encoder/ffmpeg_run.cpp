#include "ffmpeg_run.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "amr.h"
#include "child_process.h"
#include "console.h"
#include "progress.h"
#include "pump.h"

namespace encoder {
namespace {

// Descriptor numbers in the child: ffmpeg's progress goes to its own pipe so
// that stdout can carry samples; the AMR stream comes in on another.
constexpr int kProgressFd = 3;
constexpr int kAmrInFd = 4;
constexpr int kOutputFd = 5;

void Append(std::vector<std::string>& args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
}

// The program and the input; ffmpeg keeps its standard input when it reads
// the input from there.
std::vector<std::string> Head(const TInputSource& input) {
  std::vector<std::string> args = {FfmpegProgram(), "-hide_banner"};
  if (!input.feed) args.push_back("-nostdin");
  Append(args, {"-loglevel", "error", "-y"});
  Append(args, input.options);
  Append(args, {"-i", input.ffmpeg_input});
  Append(args, input.extra_inputs);
  return args;
}

// Adds the standard input pipe to a child's pipes when it reads the input.
std::vector<TPipeEnd> WithInput(const TInputSource& input, std::vector<TPipeEnd> pipes) {
  if (input.feed) pipes.push_back({0, TPipeDirection::ToChild});
  return pipes;
}

// A larger pipe lets ffmpeg read in bigger pieces; the default size is kept
// when the system refuses.
int InputSink(TPump& pump, int fd) {
  fcntl(fd, F_SETPIPE_SZ, 1 << 20);
  return pump.AddSink(fd);
}

// Streams the input into the sinks of the ffmpegs that read it.
void FeedInput(TPump& pump, const TInputSource& input, std::vector<int> sinks) {
  if (!input.feed) return;
  std::shared_ptr<TInputFeed> feed = input.feed;
  pump.Feed(std::move(sinks), [feed](std::string& chunk) { return feed->Next(chunk); });
}

// The output goes to the file we created, whatever its name leads to by now.
void AppendOutput(std::vector<std::string>& args, const TOutputTarget& out) {
  if (!out.by_descriptor) {
    args.push_back("file:" + out.temp);
    return;
  }
  args.push_back("file:/proc/self/fd/" + std::to_string(kOutputFd));
}

// The muxer ffmpeg would take from the name, which the descriptor lacks;
// before the job's options, so that theirs win.
void AppendMuxer(std::vector<std::string>& args, const TOutputTarget& out) {
  if (!out.muxer.empty()) Append(args, {"-f", out.muxer});
}

std::vector<TPipeEnd> WithOutput(const TOutputTarget& out, std::vector<TPipeEnd> pipes) {
  if (out.by_descriptor) pipes.push_back({kOutputFd, TPipeDirection::Given, out.fd});
  return pipes;
}

// ffmpeg's messages about the output name it was given; the user knows the
// output by its own name.
TLinePassThrough OutputMessages(const TEncodeJob& job, const TOutputTarget& out) {
  const std::string descriptor = "/proc/self/fd/" + std::to_string(kOutputFd);
  return TLinePassThrough({"file:" + descriptor, descriptor, "file:" + out.temp, out.temp},
                          job.output);
}

// Where the output starts, when the input says.
void AppendStart(std::vector<std::string>& args, const TInputSource& input) {
  if (!input.output_start.empty()) Append(args, {"-ss", input.output_start});
}

void AppendProgress(std::vector<std::string>& args) {
  Append(args, {"-progress", "pipe:" + std::to_string(kProgressFd), "-nostats"});
}

// The decode pass of AMR-NB: 8 kHz mono samples on stdout.
std::vector<std::string> DecodeArgs(const TEncodeJob& job, const TInputSource& input,
                                    bool progress) {
  std::vector<std::string> args = Head(input);
  Append(args, input.audio_map);
  AppendStart(args, input);
  if (!job.duration_limit.empty()) Append(args, {"-t", job.duration_limit});
  Append(args,
         {"-vn", "-sn", "-dn", "-ac", "1", "-ar", "8000", "-c:a", "pcm_s16le", "-f", "s16le"});
  if (progress) AppendProgress(args);
  args.push_back("pipe:1");
  return args;
}

}  // namespace

std::string FfmpegProgram() {
  const char* path = std::getenv("FRAMEPRESS_FFMPEG");
  return path && *path ? path : "ffmpeg";
}

std::string FfmpegDescription() {
  const char* path = std::getenv("FRAMEPRESS_FFMPEG");
  return path && *path ? path : "ffmpeg in PATH";
}

TRunResult RunPlain(const TEncodeJob& job, const TInputSource& input, const TOutputTarget& out,
                    const TProgressView& view) {
  std::vector<std::string> args = Head(input);
  Append(args, input.video_map);
  Append(args, input.audio_map);
  Append(args, input.subtitle_map);
  AppendMuxer(args, out);
  Append(args, Flatten(job.options));
  Append(args, input.output_options);
  AppendStart(args, input);
  AppendProgress(args);
  AppendOutput(args, out);

  TRunResult result;
  TChild child;
  result.start_error =
      StartChild(args,
                 WithOutput(out, WithInput(input, {{2, TPipeDirection::FromChild},
                                                   {kProgressFd, TPipeDirection::FromChild}})),
                 child);
  if (result.start_error != 0) return result;

  TLinePassThrough messages = OutputMessages(job, out);
  TProgressReprinter progress;
  progress.ShowShifted(view.shift_us);
  progress.ShowHeld(view.hold_us);
  if (view.tell) progress.TellTo(view.tell);
  TPump pump;
  pump.Read(child.fds[0], [&](std::string_view s) { messages.Feed(s); });
  pump.Read(child.fds[1], [&](std::string_view s) { progress.Feed(s); });
  if (input.feed) FeedInput(pump, input, {InputSink(pump, child.fds[2])});
  result.stopped = !pump.Run();
  result.reached_us = progress.LastTimeUs();
  messages.Flush();
  if (result.stopped)
    KillChild(child);
  else
    result.status = WaitChild(child);
  return result;
}

TRunResult RunAmrFile(const TEncodeJob& job, const TInputSource& input, const TOutputTarget& out,
                      int amr_mode) {
  TRunResult result;
  TChild child;
  result.start_error = StartChild(DecodeArgs(job, input, true),
                                  WithInput(input, {{1, TPipeDirection::FromChild},
                                                    {2, TPipeDirection::FromChild},
                                                    {kProgressFd, TPipeDirection::FromChild}}),
                                  child);
  if (result.start_error != 0) return result;

  TAmrNbEncoder amr(amr_mode);
  TLinePassThrough messages;
  TProgressReprinter progress;
  TPump pump;
  std::string written(TAmrNbEncoder::kFileHeader);
  int write_error = 0;
  auto save = [&](const std::string& frames) {
    written += frames;
    // Whole chunks only, so that a full disk shows as a failure.
    // A short write is retried, so that the error comes from the call that failed.
    for (size_t done = 0; write_error == 0 && done < written.size();) {
      const ssize_t n = write(out.fd, written.data() + done, written.size() - done);
      if (n > 0)
        done += static_cast<size_t>(n);
      else if (n == 0 || errno != EINTR)
        write_error = n == 0 ? ENOSPC : errno;
    }
    written.clear();
  };
  pump.Read(
      child.fds[0], [&](std::string_view s) { save(amr.Feed(s)); }, [&] { save(amr.Finish()); });
  pump.Read(child.fds[1], [&](std::string_view s) { messages.Feed(s); });
  pump.Read(child.fds[2], [&](std::string_view s) { progress.Feed(s); });
  if (input.feed) FeedInput(pump, input, {InputSink(pump, child.fds[3])});
  result.stopped = !pump.Run();
  result.reached_us = progress.LastTimeUs();
  messages.Flush();
  if (result.stopped) {
    KillChild(child);
    return result;
  }
  result.status = WaitChild(child);
  if (result.status == 0 && write_error != 0) {
    PrintError("cannot write the output: " + std::string(strerror(write_error)));
    result.status = 1;
  }
  return result;
}

TRunResult RunAmr3gp(const TEncodeJob& job, const TInputSource& input, const TOutputTarget& out,
                     int amr_mode) {
  // The muxing pass: video options as given, the audio is ours.
  std::vector<TOption> video_options;
  for (const TOption& o : job.options)
    if (!IsAudioOption(o)) video_options.push_back(o);
  std::vector<std::string> mux = Head(input);
  // The decoding pass starts the sound where the output starts: moved
  // there, the output's start cuts none of it.
  if (!input.output_start.empty()) Append(mux, {"-itsoffset", input.output_start});
  Append(mux, {"-f", "amr", "-i", "pipe:" + std::to_string(kAmrInFd)});
  if (input.video_map.empty())
    Append(mux, {"-map", "0:v:0?"});
  else
    Append(mux, input.video_map);
  const auto inputs = 1 + std::count(input.extra_inputs.begin(), input.extra_inputs.end(), "-i");
  Append(mux, {"-map", std::to_string(inputs) + ":a:0"});
  Append(mux, input.subtitle_map);
  AppendMuxer(mux, out);
  Append(mux, Flatten(video_options));
  Append(mux, input.output_options);
  AppendStart(mux, input);
  Append(mux, {"-c:a", "copy"});
  AppendProgress(mux);
  AppendOutput(mux, out);

  TRunResult result;
  TChild decoder, muxer;
  result.start_error = StartChild(
      DecodeArgs(job, input, false),
      WithInput(input, {{1, TPipeDirection::FromChild}, {2, TPipeDirection::FromChild}}), decoder);
  if (result.start_error != 0) return result;
  result.start_error =
      StartChild(mux,
                 WithOutput(out, WithInput(input, {{2, TPipeDirection::FromChild},
                                                   {kProgressFd, TPipeDirection::FromChild},
                                                   {kAmrInFd, TPipeDirection::ToChild}})),
                 muxer);
  if (result.start_error != 0) {
    KillChild(decoder);
    return result;
  }

  TAmrNbEncoder amr(amr_mode);
  TLinePassThrough decoder_messages;
  TLinePassThrough muxer_messages = OutputMessages(job, out);
  TProgressReprinter progress;
  TPump pump;
  int amr_sink = pump.AddSink(muxer.fds[2]);
  pump.Write(amr_sink, TAmrNbEncoder::kFileHeader);
  bool decoder_done = false;
  pump.Read(
      decoder.fds[0], [&](std::string_view s) { pump.Write(amr_sink, amr.Feed(s)); },
      [&] {
        decoder_done = true;
        pump.Write(amr_sink, amr.Finish());
        pump.CloseSink(amr_sink);
      });
  pump.Read(decoder.fds[1], [&](std::string_view s) { decoder_messages.Feed(s); });
  // When the muxer is done (under -t, before the decoder is), the decoder's
  // remaining samples are of no use.
  int muxer_open = 2;
  bool decoder_cut = false;
  auto muxer_end = [&] {
    if (--muxer_open == 0 && !decoder_done) {
      kill(decoder.pid, SIGKILL);
      decoder_cut = true;
    }
  };
  pump.Read(
      muxer.fds[0], [&](std::string_view s) { muxer_messages.Feed(s); }, muxer_end);
  pump.Read(
      muxer.fds[1], [&](std::string_view s) { progress.Feed(s); }, muxer_end);
  // Both read the input, each at its own pace.
  if (input.feed)
    FeedInput(pump, input, {InputSink(pump, decoder.fds[2]), InputSink(pump, muxer.fds[3])});
  result.stopped = !pump.Run();
  result.reached_us = progress.LastTimeUs();
  decoder_messages.Flush();
  muxer_messages.Flush();
  if (result.stopped) {
    KillChild(muxer);
    KillChild(decoder);
    return result;
  }
  result.status = WaitChild(muxer);
  int decoded = WaitChild(decoder);
  if (result.status == 0 && decoded != 0 && !decoder_cut) result.status = decoded;
  return result;
}

}  // namespace encoder
