#include "probe.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <vector>

#include "clock_jumps.h"
#include "console.h"
#include "libav.h"
#include "rate_look.h"
#include "stream_facts.h"

namespace encoder {
namespace {

// Bounds of the packet sample that splits the overall bitrate between streams
// whose container does not say their rate (Matroska, WebM).
constexpr int kSamplePackets = 600;
constexpr int64_t kSampleBytes = 8 << 20;

const TLibav* av = nullptr;

// A damaged file must never hang the probe: the program waits for us. For
// one file the time runs from our start, loading the libraries included.
constexpr auto kProbeDeadline = std::chrono::seconds(30);
const auto kStarted = std::chrono::steady_clock::now();

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av->av_strerror(code, text, sizeof text);
  return text;
}

std::string Format(const char* fmt, auto... args) {
  char text[128];
  std::snprintf(text, sizeof text, fmt, args...);
  return text;
}

// The parser takes the first lowercase "x" after "Video:" for the one of the
// frame size, so no name written before the size may hold one ("dnxhd",
// "x2rgb10le").
std::string NoLowercaseX(std::string name) {
  for (char& c : name)
    if (c == 'x') c = 'X';
  return name;
}

std::string Hms(int64_t us) {
  us += 5000;  // rounds to hundredths, as ffmpeg does
  int64_t secs = us / AV_TIME_BASE;
  int64_t hundredths = us % AV_TIME_BASE * 100 / AV_TIME_BASE;
  return Format("%02" PRId64 ":%02" PRId64 ":%02" PRId64 ".%02" PRId64, secs / 3600, secs / 60 % 60,
                secs % 60, hundredths);
}

std::string Fps(double v) {
  if (std::fabs(v - std::round(v)) < 0.005) return Format("%.0f fps", v);
  return Format("%.2f fps", v);
}

bool Shown(const AVStream* st) {
  auto type = st->codecpar->codec_type;
  if (type == AVMEDIA_TYPE_AUDIO) return true;
  // A cover picture is not a video to convert.
  return type == AVMEDIA_TYPE_VIDEO && !(st->disposition & AV_DISPOSITION_ATTACHED_PIC);
}

int64_t OverallBitrate(AVFormatContext* ic) {
  if (ic->bit_rate > 0) return ic->bit_rate;
  int64_t size = ic->pb ? av->avio_size(ic->pb) : -1;
  if (size > 0 && ic->duration > 0) return av->av_rescale(size * 8, AV_TIME_BASE, ic->duration);
  return 0;
}

// Fills the rates the container leaves unknown. One missing rate is the rest
// of the total; several are the total split by each stream's share of the
// bytes in a bounded sample of packets.
void EstimateMissingRates(AVFormatContext* ic, int64_t total, std::vector<int64_t>& rates) {
  if (total <= 0) return;
  int64_t known = 0;
  std::vector<unsigned> missing;
  for (unsigned i = 0; i < ic->nb_streams; ++i) {
    if (!Shown(ic->streams[i])) continue;
    if (rates[i] > 0)
      known += rates[i];
    else
      missing.push_back(i);
  }
  int64_t rest = total - known;
  if (missing.empty() || rest <= 0) return;
  if (missing.size() == 1) {
    rates[missing[0]] = rest;
    return;
  }
  std::vector<int64_t> bytes(ic->nb_streams, 0);
  int64_t sampled = 0;
  AVPacket* pkt = av->av_packet_alloc();
  for (int n = 0; n < kSamplePackets && sampled < kSampleBytes && av->av_read_frame(ic, pkt) >= 0;
       ++n) {
    bytes[pkt->stream_index] += pkt->size;
    sampled += pkt->size;
    av->av_packet_unref(pkt);
  }
  av->av_packet_free(&pkt);
  int64_t missing_bytes = 0;
  for (unsigned i : missing) missing_bytes += bytes[i];
  if (missing_bytes <= 0) return;
  for (unsigned i : missing) rates[i] = av->av_rescale(rest, bytes[i], missing_bytes);
}

// "(tv, bt2020nc/bt2020/smpte2084)" as ffmpeg writes it after the pixel
// format, when the stream tells its colours; the transfer tells HDR.
std::string ColourText(const AVCodecParameters* par) {
  const char* range = par->color_range != AVCOL_RANGE_UNSPECIFIED
                          ? av->av_color_range_name(par->color_range)
                          : nullptr;
  const bool colours = par->color_space != AVCOL_SPC_UNSPECIFIED ||
                       par->color_primaries != AVCOL_PRI_UNSPECIFIED ||
                       par->color_trc != AVCOL_TRC_UNSPECIFIED;
  if (!range && !colours) return {};
  std::string text = "(";
  if (range) text += range;
  if (colours) {
    auto name = [](const char* n) { return std::string(n ? n : "unknown"); };
    if (range) text += ", ";
    text += name(av->av_color_space_name(par->color_space)) + "/" +
            name(av->av_color_primaries_name(par->color_primaries)) + "/" +
            name(av->av_color_transfer_name(par->color_trc));
  }
  return NoLowercaseX(text + ")");
}

// "29.97 fps (30000/1001)": the rate shown, then exactly as -r takes it;
// "29.61 fps (variable)" for pictures that come at their own times.
std::string FpsText(const TStreamRate& look) {
  if (!look.rate.Known()) return {};
  if (look.variable) return ", " + Fps(look.average.Value()) + " (variable)";
  return ", " + Fps(look.rate.Value()) + " (" + RateText(look.rate) + ")";
}

std::string VideoLine(const AVStream* st, int64_t rate, const TStreamRate& look) {
  const AVCodecParameters* par = st->codecpar;
  std::string line = "Video: " + NoLowercaseX(av->avcodec_get_name(par->codec_id));
  if (const char* pix = av->av_get_pix_fmt_name(static_cast<AVPixelFormat>(par->format)))
    line += ", " + NoLowercaseX(pix) + ColourText(par);
  // The size it is seen at: a phone's portrait clip is stored lying down.
  if (par->width > 0 && par->height > 0) {
    const bool swap = SwapsSides(RotationOf(*av, st));
    const int width = swap ? par->height : par->width;
    const int height = swap ? par->width : par->height;
    line += Format(", %dx%d", width, height);
    // Pixels that are not square, as ffmpeg tells them: the picture's shape
    // is its display aspect, not its width over its height. Turned upright,
    // a pixel's sides swap too.
    AVRational sar = st->sample_aspect_ratio.num > 0 ? st->sample_aspect_ratio
                                                     : par->sample_aspect_ratio;
    if (swap) std::swap(sar.num, sar.den);
    if (sar.num > 0 && sar.den > 0 && sar.num != sar.den) {
      const int64_t dar_w = static_cast<int64_t>(width) * sar.num;
      const int64_t dar_h = static_cast<int64_t>(height) * sar.den;
      const int64_t divisor = std::gcd(dar_w, dar_h);
      line += Format(" [SAR %d:%d DAR %" PRId64 ":%" PRId64 "]", sar.num, sar.den,
                     dar_w / divisor, dar_h / divisor);
    }
  }
  if (rate > 0) line += Format(", %" PRId64 " kb/s", rate / 1000);
  return line + FpsText(look);
}

std::string SubtitleLine(const AVStream* st) {
  std::string line = "Subtitle: " + std::string(av->avcodec_get_name(st->codecpar->codec_id));
  if (IsPictureSubtitle(*av, st)) line += " (picture)";
  return line;
}

// "(eng)" after the stream's number, as ffmpeg writes a language.
std::string LanguageText(const AVStream* st) {
  const std::string language = MetadataValue(*av, st->metadata, "language");
  if (language.empty() || language == "und" || language.size() > 8) return {};
  return "(" + BannerSafe(language) + ")";
}

std::string AudioLine(const AVStream* st, int64_t rate) {
  const AVCodecParameters* par = st->codecpar;
  std::string line = "Audio: " + std::string(av->avcodec_get_name(par->codec_id));
  if (par->sample_rate > 0) line += Format(", %d Hz", par->sample_rate);
  int channels = par->ch_layout.nb_channels;
  if (channels == 1)
    line += ", mono";
  else if (channels == 2)
    line += ", stereo";
  else if (channels > 2)
    line += Format(", %d channels", channels);
  if (rate > 0) line += Format(", %" PRId64 " kb/s", rate / 1000);
  return line;
}

// No line of the banner echoes the path or the file's metadata: a name that
// holds "Video:" or "bitrate:" would fool the parsers. A file whose clock
// jumps lasts played seconds (negative: its clock's span), and its bytes
// come at the rate of that time.
std::string Banner(AVFormatContext* ic, double played) {
  // The pictures' times first, from the input's start.
  std::vector<TStreamRate> looks(ic->nb_streams);
  for (unsigned i = 0; i < ic->nb_streams; ++i)
    if (ic->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && Shown(ic->streams[i]))
      looks[i] = LookAtRate(*av, ic, static_cast<int>(i));
  int64_t total = OverallBitrate(ic);
  const int64_t duration = played >= 0 ? std::llround(played * AV_TIME_BASE) : ic->duration;
  if (const int64_t size = ic->pb ? av->avio_size(ic->pb) : -1; played > 0 && size > 0)
    total = av->av_rescale(size * 8, AV_TIME_BASE, duration);
  std::vector<int64_t> rates(ic->nb_streams, 0);
  for (unsigned i = 0; i < ic->nb_streams; ++i) rates[i] = ic->streams[i]->codecpar->bit_rate;
  EstimateMissingRates(ic, total, rates);

  std::string text = "Input #0, " + std::string(ic->iformat->name) + ":\r\n";
  text += "  Duration: ";
  text += duration > 0 ? Hms(duration) : "N/A";
  if (ic->start_time != AV_NOPTS_VALUE)
    text += Format(", start: %.6f", static_cast<double>(ic->start_time) / AV_TIME_BASE);
  text += total > 0 ? Format(", bitrate: %" PRId64 " kb/s", total / 1000) : ", bitrate: N/A";
  text += "\r\n";
  for (unsigned i = 0; i < ic->nb_streams; ++i) {
    const AVStream* st = ic->streams[i];
    const bool subtitle = st->codecpar->codec_type == AVMEDIA_TYPE_SUBTITLE;
    if (!Shown(st) && !subtitle) continue;
    text += Format("    Stream #0:%u", i) + LanguageText(st) + ": ";
    if (subtitle)
      text += SubtitleLine(st);
    else
      text += st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO ? VideoLine(st, rates[i], looks[i])
                                                             : AudioLine(st, rates[i]);
    text += "\r\n";
    // A track's title names it in the program's lists.
    if (std::string title = MetadataValue(*av, st->metadata, "title"); !title.empty())
      text += "      title           \xE2\x88\xB6 " + BannerSafe(title) + "\r\n";
  }
  return text;
}

int InterruptAfterDeadline(void* opaque) {
  auto deadline = static_cast<const std::chrono::steady_clock::time_point*>(opaque);
  return std::chrono::steady_clock::now() > *deadline;
}

bool HasMedia(const AVFormatContext* ic) {
  for (unsigned i = 0; i < ic->nb_streams; ++i)
    if (Shown(ic->streams[i])) return true;
  return false;
}

}  // namespace

int RunProbe(const std::string& path) {
  return ProbeFile(path, kStarted + kProbeDeadline);
}

std::chrono::steady_clock::duration ProbeTimeLimit() {
  return kProbeDeadline;
}

int ProbeFile(const std::string& path, std::chrono::steady_clock::time_point deadline) {
  // A FIFO or a device would block the open, or never end.
  if (std::string why = NotARegularFile(path); !why.empty()) {
    PrintError(why);
    return 1;
  }
  std::string error;
  av = LoadLibav(error);
  if (!av) {
    PrintError("cannot load libavformat: " + error);
    return 1;
  }
  // libav's own messages would reach the program's parsers, path and all.
  av->av_log_set_level(AV_LOG_QUIET);

  AVFormatContext* ic = av->avformat_alloc_context();
  ic->interrupt_callback = {InterruptAfterDeadline, &deadline};
  if (int err = av->avformat_open_input(&ic, path.c_str(), nullptr, nullptr); err < 0) {
    PrintError("cannot read the input: " + AvError(err));
    return 1;
  }
  int err = av->avformat_find_stream_info(ic, nullptr);
  if (err < 0) {
    PrintError("cannot read the input's streams: " + AvError(err));
  } else if (!HasMedia(ic)) {
    PrintError("the input holds no video or audio");
  } else {
    // One write, so the banner reaches the program's reader in one piece.
    WriteAll(1, Banner(ic, PlayingSeconds(*av, ic, deadline)));
  }
  av->avformat_close_input(&ic);
  return 1;
}

}  // namespace encoder

namespace encoder {
namespace {

// Where st ends, counted from the file's start; negative when unknown.
double StreamEnd(const AVFormatContext* ic, const AVStream* st) {
  if (st->duration == AV_NOPTS_VALUE || st->duration <= 0) return -1;
  const int64_t start = st->start_time == AV_NOPTS_VALUE ? 0 : st->start_time;
  double end = static_cast<double>(start + st->duration) * av_q2d(st->time_base);
  if (ic->start_time != AV_NOPTS_VALUE) end -= static_cast<double>(ic->start_time) / AV_TIME_BASE;
  return end > 0 ? end : -1;
}

}  // namespace

TSourceFacts ReadSourceFacts(const std::string& path) {
  TSourceFacts facts;
  std::string error;
  av = LoadLibav(error);
  if (!av || !NotARegularFile(path).empty()) return facts;
  av->av_log_set_level(AV_LOG_QUIET);
  auto deadline = std::chrono::steady_clock::now() + kProbeDeadline;
  AVFormatContext* ic = av->avformat_alloc_context();
  ic->interrupt_callback = {InterruptAfterDeadline, &deadline};
  if (av->avformat_open_input(&ic, path.c_str(), nullptr, nullptr) < 0) return facts;
  if (av->avformat_find_stream_info(ic, nullptr) >= 0) {
    facts.read = true;
    for (unsigned i = 0; i < ic->nb_streams; ++i) {
      const AVStream* st = ic->streams[i];
      const int index = static_cast<int>(i);
      switch (st->codecpar->codec_type) {
        case AVMEDIA_TYPE_AUDIO:
          ++facts.audio_streams;
          facts.audio_ends.push_back(StreamEnd(ic, st));
          break;
        case AVMEDIA_TYPE_VIDEO:
          if (st->disposition & AV_DISPOSITION_ATTACHED_PIC) {
            // Covers are JPEG or PNG pictures wherever they are kept.
            const AVCodecID codec = st->codecpar->codec_id;
            if (facts.cover_stream < 0 && (codec == AV_CODEC_ID_MJPEG || codec == AV_CODEC_ID_PNG))
              facts.cover_stream = index;
          } else if (facts.video_stream < 0) {
            facts.video_stream = index;
            facts.video_end = StreamEnd(ic, st);
            facts.rotation = RotationOf(*av, st);
            facts.video_codec = av->avcodec_get_name(st->codecpar->codec_id);
            facts.width = st->codecpar->width;
            facts.height = st->codecpar->height;
            facts.field_order = st->codecpar->field_order;
            facts.hdr = IsHdrTransfer(st->codecpar->color_trc);
            facts.peak_nits = PeakNits(st);
            const TStreamRate look = LookAtRate(*av, ic, index);
            facts.frame_rate = look.rate;
            facts.variable_rate = look.variable;
            facts.peak_rate = look.peak;
          }
          break;
        case AVMEDIA_TYPE_SUBTITLE:
          facts.subtitles.push_back(
              {index, IsPictureSubtitle(*av, st), av->avcodec_get_name(st->codecpar->codec_id)});
          break;
        default:
          break;
      }
    }
    facts.has_audio = facts.audio_streams > 0;
    for (const char* key : {"creation_time", "date"})
      if (!MetadataValue(*av, ic->metadata, key).empty()) facts.has_date = true;
    if (ic->duration > 0) facts.seconds = static_cast<double>(ic->duration) / AV_TIME_BASE;
    facts.seconds_guessed = ic->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE;
    // Where the clock jumps, every stream ends where the playing does: the
    // output's time goes on across the jumps.
    if (const double played = PlayingSeconds(*av, ic, deadline); played > 0) {
      facts.seconds = played;
      facts.seconds_guessed = false;
      if (facts.video_stream >= 0) facts.video_end = played;
      std::fill(facts.audio_ends.begin(), facts.audio_ends.end(), played);
    }
  }
  av->avformat_close_input(&ic);
  return facts;
}

std::string MuxerFor(const std::string& output) {
  std::string error;
  av = LoadLibav(error);
  if (!av) return {};
  const AVOutputFormat* format = av->av_guess_format(nullptr, output.c_str(), nullptr);
  return format && format->name ? format->name : "";
}

std::string NotARegularFile(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return "cannot read the input: " + std::string(strerror(errno));
  if (!S_ISREG(st.st_mode)) return "the input is not a regular file";
  return {};
}

}  // namespace encoder
