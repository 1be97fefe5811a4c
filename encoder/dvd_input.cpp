#include "dvd_input.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "completeness.h"
#include "console.h"
#include "disc_metadata.h"
#include "dvd_stage.h"
#include "options.h"
#include "output_file.h"
#include "picture_start.h"
#include "probe.h"
#include "vts/vts.h"

namespace encoder {
namespace {

// ffmpeg fixes the streams it maps once it has probed the input, so a
// chosen stream must show up within what it probes. We look for it this far
// into the range and let ffmpeg probe up to where it was seen.
constexpr int64_t kScanBytes = 64 << 20;
constexpr int64_t kMinProbeBytes = 5 << 20;
constexpr int64_t kProbeMargin = 1 << 20;
// Far beyond any probe size: the probe size alone says when to stop.
constexpr std::string_view kAnalyzeMicroseconds = "100000000000";
constexpr int64_t kChunkBytes = 256 << 10;

constexpr std::string_view kAudioOnlyExtensions[] = {
    ".aac", ".ac3", ".aif", ".aiff", ".amr",  ".au", ".flac", ".m4a", ".mka",
    ".mp2", ".mp3", ".oga", ".ogg",  ".opus", ".ra", ".wav",  ".wma"};
constexpr std::string_view kAudioOnlyFormats[] = {"ac3",  "adts", "aiff", "amr",  "au",
                                                  "flac", "mp2",  "mp3",  "opus", "wav"};

constexpr int64_t kClockWrap = int64_t{1} << 33;
// How far past a range its last pictures' sound is looked for: it rides
// a fraction of a second ahead of them, never megabytes.
constexpr int64_t kFollowingSectors = 1024;

// b - a on the 33-bit clock, negative when b comes first.
int64_t ClockDifference(int64_t a, int64_t b) {
  const int64_t d = ((b - a) % kClockWrap + kClockWrap) % kClockWrap;
  return d >= kClockWrap / 2 ? d - kClockWrap : d;
}

// The range's sectors, then the chosen audio stream's packets that follow
// them on the disc up to where the range's pictures end: they belong with
// its last pictures, and without them a chapter's sound ends early.
class TDvdFeed : public TInputFeed {
 public:
  TDvdFeed(std::unique_ptr<vts::TTitleStream> stream, int audio_id)
      : stream_(std::move(stream)), audio_id_(audio_id) {}

  bool Next(std::string& chunk) override {
    if (!following_) {
      chunk.resize(kChunkBytes);
      int64_t n = stream_->Read(chunk.data(), kChunkBytes);
      if (n < 0) error_ = stream_->Error();
      if (n < 0) return false;
      if (n > 0) {
        chunk.resize(static_cast<size_t>(n));
        NoteAudio(chunk);
        return true;
      }
      following_ = true;
      if (audio_id_ == 0 || !audio_seen_ || !stream_->PicturesEnd(pictures_end_)) return false;
    }
    return NextFollowing(chunk);
  }

  std::string Error() const override { return error_; }

 private:
  void NoteAudio(const std::string& chunk) {
    for (size_t at = 0; at + vts::kSectorSize <= chunk.size(); at += vts::kSectorSize) {
      int64_t ticks = 0;
      if (vts::PackTime(reinterpret_cast<const uint8_t*>(chunk.data() + at), audio_id_, ticks)) {
        last_audio_ = ticks;
        audio_seen_ = true;
      }
    }
  }

  // The audio packs among the next sectors, while their clock goes on
  // from the range's and stays before its pictures' end: a clock that
  // goes back is another title's.
  bool NextFollowing(std::string& chunk) {
    chunk.clear();
    uint8_t sector[vts::kSectorSize];
    while (!done_ && chunk.size() < static_cast<size_t>(kChunkBytes)) {
      if (index_ >= kFollowingSectors || !stream_->ReadFollowing(index_++, sector)) {
        done_ = true;
        break;
      }
      int64_t ticks = 0;
      if (!vts::PackTime(sector, audio_id_, ticks)) continue;
      if (ClockDifference(last_audio_, ticks) <= 0 || ClockDifference(ticks, pictures_end_) <= 0) {
        done_ = true;
        break;
      }
      last_audio_ = ticks;
      chunk.append(reinterpret_cast<const char*>(sector), sizeof sector);
    }
    return !chunk.empty();
  }

  std::unique_ptr<vts::TTitleStream> stream_;
  int audio_id_;
  std::string error_;
  bool audio_seen_ = false;
  int64_t last_audio_ = 0;
  bool following_ = false;
  bool done_ = false;
  int64_t pictures_end_ = 0;
  int64_t index_ = 0;
};

bool Contains(const auto& table, const std::string& value) {
  return std::find(std::begin(table), std::end(table), value) != std::end(table);
}

// ffmpeg names an MPEG audio stream by its whole start code (0x1c0..), the
// private streams by their sub-stream id.
std::string MapOf(int id) {
  char text[24];
  std::snprintf(text, sizeof text, "0:i:0x%x", id >= 0xC0 && id <= 0xDF ? 0x100 + id : id);
  return text;
}

// A window of the same sectors, read by a stream of its own.
class TSampleFeed : public TInputFeed {
 public:
  TSampleFeed(std::unique_ptr<vts::TTitleStream> stream, int64_t bytes)
      : stream_(std::move(stream)), left_(bytes) {}

  bool Next(std::string& chunk) override {
    chunk.resize(static_cast<size_t>(std::min(kChunkBytes, left_)));
    const int64_t n = chunk.empty() ? 0 : stream_->Read(chunk.data(), chunk.size());
    if (n <= 0) return false;
    chunk.resize(static_cast<size_t>(n));
    left_ -= n;
    return true;
  }

  std::string Error() const override { return stream_->Error(); }

 private:
  std::unique_ptr<vts::TTitleStream> stream_;
  int64_t left_;
};

std::shared_ptr<TInputFeed> OpenSample(const vts::TAddress& address, double at, int64_t bytes) {
  auto stream = std::make_unique<vts::TTitleStream>();
  if (!stream->Open(address).empty()) return nullptr;
  const int64_t sectors = stream->Size() / vts::kSectorSize;
  if (stream->Seek(static_cast<int64_t>(at * static_cast<double>(sectors)) * vts::kSectorSize) < 0)
    return nullptr;
  return std::make_shared<TSampleFeed>(std::move(stream), bytes);
}

// The stream's language as the disc gives it, written into the output.
void AddLanguage(const vts::TTitleStream& stream, int id, const std::string& option,
                 TInputSource& source) {
  const std::string code = LanguageCode(stream.StreamLanguage(id));
  if (!code.empty())
    source.output_options.insert(source.output_options.end(), {option, "language=" + code});
}

// Matroska keeps the sub-pictures as a stream of their own, which a player
// shows or hides; elsewhere they are burnt into the picture. False (burn
// in) when the disc does not tell the picture's size, which the stream
// needs.
bool KeepSubPictures(const TEncodeJob& job, const vts::TTitleStream& stream,
                     const std::string& palette, TInputSource& source) {
  if (Lowered(job.format.empty() ? MuxerFor(job.output) : job.format) != "matroska") return false;
  int width = 0, height = 0;
  if (!stream.PictureSize(width, height)) return false;
  // Its pictures keep the disc's size whatever the picture is scaled to.
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  source.options.insert(source.options.end(), {"-canvas_size", size});
  source.output_options.insert(source.output_options.end(), {"-s:s", size});
  // ffmpeg's DVD subtitle encoder writes the colours with the stream (a
  // plain copy would leave players guessing them); given the colours the
  // decoder used, it gives back the disc's own pictures.
  source.subtitle_map = {"-map", MapOf(stream.Address().subpicture_id), "-c:s", "dvdsub"};
  if (!palette.empty())
    source.subtitle_map.insert(source.subtitle_map.end(), {"-palette:s", palette});
  // Chosen to be seen: players show a default track at once.
  source.subtitle_map.insert(source.subtitle_map.end(), {"-disposition:s:0", "default"});
  AddLanguage(stream, stream.Address().subpicture_id, "-metadata:s:s:0", source);
  return true;
}

}  // namespace

// An audio container takes no picture, and a mapped one would fail the job.
bool WantsVideo(const TEncodeJob& job) {
  for (const TOption& o : job.options)
    if (o.name == "-vn") return false;
  if (!job.format.empty()) return !Contains(kAudioOnlyFormats, Lowered(job.format));
  return !Contains(kAudioOnlyExtensions, Lowered(SplitOutputName(job.output).ext));
}

bool OutputTakesPicture(const TEncodeJob& job) {
  return WantsVideo(job);
}

bool IsDvdAddress(const std::string& input) {
  return vts::IsAddress(input);
}

TInputSource OpenDvdInput(const TEncodeJob& job) {
  TInputSource source;
  vts::TAddress address;
  if (std::string error = vts::ParseAddress(job.input, address); !error.empty()) {
    source.error = error;
    source.bad_command = true;
    return source;
  }
  auto stream = std::make_unique<vts::TTitleStream>();
  if (std::string error = stream->Open(address); !error.empty()) {
    source.error = error;
    return source;
  }

  std::string range = vts::RunsDescription(address.runs);
  int64_t probe = kMinProbeBytes;
  auto present = [&](int id, const char* what) {
    int64_t at = stream->FindStream(id, kScanBytes);
    if (at < 0) {
      PrintError(std::string(what) + " stream " + vts::StreamIdText(id) + " is not in " + range +
                 ": converting without it");
      return false;
    }
    probe = std::max(probe, at + kProbeMargin);
    return true;
  };
  bool video = WantsVideo(job);
  bool audio = address.audio_id != 0 && present(address.audio_id, "audio");
  // A sub-picture stream shows up only where a subtitle starts.
  bool subpicture =
      video && address.subpicture_id != 0 && present(address.subpicture_id, "sub-picture");

  if (!video && !audio) {
    source.error = "nothing to convert: the output takes no picture and there is no audio";
    return source;
  }

  source.options = {"-f",
                    "mpeg",
                    "-probesize",
                    std::to_string(probe),
                    "-analyzeduration",
                    std::string(kAnalyzeMicroseconds)};
  if (subpicture) {
    // The disc's colours; without them ffmpeg guesses grey levels.
    const std::string palette = stream->SubPicturePaletteText();
    if (!palette.empty()) source.options.insert(source.options.end(), {"-palette", palette});
    if (!KeepSubPictures(job, *stream, palette, source))
      source.video_map = {"-filter_complex",
                          "[0:v:0][" + MapOf(address.subpicture_id) + "]overlay[fpvideo]", "-map",
                          "[fpvideo]"};
  }
  if (video && source.video_map.empty()) source.video_map = {"-map", "0:v:0?"};
  if (audio) {
    source.audio_map = {"-map", MapOf(address.audio_id)};
    AddLanguage(*stream, address.audio_id, "-metadata:s:a:0", source);
  }
  // A disposition given for one stream leaves the others unmarked: the
  // picture and the sound are the title's own, shown first.
  if (!source.subtitle_map.empty()) {
    source.output_options.insert(source.output_options.end(), {"-disposition:v:0", "default"});
    if (audio)
      source.output_options.insert(source.output_options.end(), {"-disposition:a:0", "default"});
  }
  // The output starts at the range's first picture, the sound before it
  // left to the range before.
  double delay = 0;
  if (auto sample = OpenSample(address, 0, probe)) delay = FirstPictureDelay(*sample, probe);
  if (delay > 0) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", delay);
    source.output_start = text;
  }
  if (!job.chapters.empty()) {
    // ffmpeg moves the chapters back by the output's start, as it does the
    // pictures.
    std::vector<double> starts = job.chapters;
    for (double& start : starts) start += delay;
    const double limit = DurationSeconds(job.duration_limit);
    source.extra_inputs = ChapterInput(starts, limit < 0 ? limit : limit + delay);
    source.output_options.insert(source.output_options.end(), {"-map_chapters", "1"});
  }
  source.no_audio = !audio;
  source.ffmpeg_input = "pipe:0";
  const int audio_id = audio ? address.audio_id : 0;
  source.feed = std::make_shared<TDvdFeed>(std::move(stream), audio_id);
  source.sample = [address](double at, int64_t bytes) { return OpenSample(address, at, bytes); };
  // A long title is encoded in segments from a copy of it (dvd_stage.h),
  // a sub-picture burnt in read from the copy as a file's is.
  TTitleCopy what;
  if (subpicture && source.subtitle_map.empty()) what.burnt = MapOf(address.subpicture_id);
  what.lpcm = (audio_id & 0xF8) == 0xA0;
  source.stage = [address, audio_id, what](const std::string& folder, TInputSource& fed) {
    const TTitleOpener open = [&address, audio_id](int64_t& bytes, std::string& error) {
      auto stream = std::make_unique<vts::TTitleStream>();
      error = stream->Open(address);
      bytes = stream->Size();
      return error.empty() ? std::make_shared<TDvdFeed>(std::move(stream), audio_id) : nullptr;
    };
    return StageTitle(folder, open, what, fed);
  };
  return source;
}

}  // namespace encoder
