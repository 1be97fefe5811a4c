#include "bars_look.h"

#include <algorithm>
#include <chrono>
#include <set>
#include <vector>

#include "libav.h"

namespace encoder {
namespace {

// Key pictures are cheap (each decodes alone): many places see more of a
// film than three runs of consecutive pictures did.
constexpr int kPlaces = 15;
// Fewer distinct key pictures than this spread too little.
constexpr int kFewestKeys = 3;
// As far as the look from the start goes, as ffmpeg's look over a short input.
constexpr int kFromStartPictures = 300;
// Packets read after a seek to find the key picture it lands before.
constexpr int kPacketsToKey = 2000;
// Mean brightness of a line above which it is picture, of the full scale.
constexpr double kLimit = 24.0 / 255;
// A damaged file must not hold the job up: what was seen by then stands.
constexpr auto kDeadline = std::chrono::seconds(10);

struct TBox {
  int x1 = -1, x2 = -1, y1 = -1, y2 = -1;  // -1: nothing seen
  void Add(const TBox& b) {
    if (b.x1 < 0) return;
    if (x1 < 0) {
      *this = b;
      return;
    }
    x1 = std::min(x1, b.x1), y1 = std::min(y1, b.y1);
    x2 = std::max(x2, b.x2), y2 = std::max(y2, b.y2);
  }
  // No bar of two lines or more is left on any side.
  bool Whole(int width, int height) const {
    return x1 >= 0 && x1 < 2 && y1 < 2 && x2 >= width - 2 && y2 >= height - 2;
  }
};

// The lines of one picture's luma plane that are picture.
template <typename T>
TBox BoxOf(const uint8_t* data, int stride, int width, int height, double limit) {
  std::vector<double> columns(static_cast<size_t>(width));
  TBox box;
  for (int y = 0; y < height; ++y) {
    const T* row = reinterpret_cast<const T*>(data + static_cast<ptrdiff_t>(y) * stride);
    double sum = 0;
    for (int x = 0; x < width; ++x) {
      sum += row[x];
      columns[static_cast<size_t>(x)] += row[x];
    }
    if (sum / width > limit) {
      if (box.y1 < 0) box.y1 = y;
      box.y2 = y;
    }
  }
  if (box.y1 < 0) return {};
  for (int x = 0; x < width; ++x) {
    if (columns[static_cast<size_t>(x)] / height > limit) {
      if (box.x1 < 0) box.x1 = x;
      box.x2 = x;
    }
  }
  return box;
}

// The picture's box, or false for a format whose luma we do not read.
bool FrameBox(const TLibav& av, const AVFrame* frame, TBox& box) {
  const AVPixFmtDescriptor* d = av.av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame->format));
  if (!d || d->nb_components < 1 ||
      (d->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_BITSTREAM |
                   AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_BE | AV_PIX_FMT_FLAG_FLOAT)))
    return false;
  const AVComponentDescriptor& luma = d->comp[0];
  if (luma.plane != 0 || luma.offset != 0 || luma.shift != 0 || !frame->data[0]) return false;
  const double limit = kLimit * ((1 << luma.depth) - 1);
  if (luma.depth <= 8 && luma.step == 1)
    box = BoxOf<uint8_t>(frame->data[0], frame->linesize[0], frame->width, frame->height, limit);
  else if (luma.depth <= 16 && luma.step == 2)
    box = BoxOf<uint16_t>(frame->data[0], frame->linesize[0], frame->width, frame->height, limit);
  else
    return false;
  return true;
}

int InterruptAfterDeadline(void* opaque) {
  return std::chrono::steady_clock::now() >
         *static_cast<const std::chrono::steady_clock::time_point*>(opaque);
}

class TBarsReader {
 public:
  TBarsReader(const TLibav& av, int index) : av_(av), index_(index) {}
  ~TBarsReader() {
    av_.av_frame_free(&frame_);
    av_.av_packet_free(&packet_);
    av_.avcodec_free_context(&decoder_);
    if (ic_) av_.avformat_close_input(&ic_);
  }

  bool Open(const std::string& path) {
    ic_ = av_.avformat_alloc_context();
    if (!ic_) return false;
    ic_->interrupt_callback = {InterruptAfterDeadline, &deadline_};
    if (av_.avformat_open_input(&ic_, path.c_str(), nullptr, nullptr) < 0) return false;
    if (av_.avformat_find_stream_info(ic_, nullptr) < 0) return false;
    if (index_ < 0 || static_cast<unsigned>(index_) >= ic_->nb_streams) return false;
    const AVCodecParameters* par = ic_->streams[index_]->codecpar;
    const AVCodec* codec = av_.avcodec_find_decoder(par->codec_id);
    decoder_ = codec ? av_.avcodec_alloc_context3(codec) : nullptr;
    if (!decoder_ || av_.avcodec_parameters_to_context(decoder_, par) < 0) return false;
    // One picture at a time: threads would only hold pictures back.
    decoder_->thread_count = 1;
    packet_ = av_.av_packet_alloc();
    frame_ = av_.av_frame_alloc();
    return packet_ && frame_ && av_.avcodec_open2(decoder_, codec, nullptr) >= 0;
  }

  // The key picture at or before the share at (0..1) of the file, decoded
  // alone; false when none was found or it was seen before.
  bool KeyPictureAt(double at, double seconds) {
    const int64_t start = ic_->start_time == AV_NOPTS_VALUE ? 0 : ic_->start_time;
    const auto to = start + static_cast<int64_t>(at * seconds * AV_TIME_BASE);
    if (av_.av_seek_frame(ic_, -1, to, AVSEEK_FLAG_BACKWARD) < 0) return false;
    for (int n = 0; n < kPacketsToKey && av_.av_read_frame(ic_, packet_) >= 0; ++n) {
      if (packet_->stream_index != index_ || !(packet_->flags & AV_PKT_FLAG_KEY)) {
        av_.av_packet_unref(packet_);
        continue;
      }
      const int64_t when = packet_->pts != AV_NOPTS_VALUE ? packet_->pts : packet_->dts;
      const bool fresh = seen_.insert(when).second;
      bool decoded = false;
      if (fresh && av_.avcodec_send_packet(decoder_, packet_) >= 0) {
        av_.avcodec_send_packet(decoder_, nullptr);
        decoded = av_.avcodec_receive_frame(decoder_, frame_) >= 0;
      }
      av_.av_packet_unref(packet_);
      av_.avcodec_flush_buffers(decoder_);
      return decoded;
    }
    return false;
  }

  // Decodes the pictures from the file's start, handing each to take
  // until it returns false or as many as the look goes.
  template <typename Take>
  void PicturesFromStart(Take take) {
    const int64_t start = ic_->start_time == AV_NOPTS_VALUE ? 0 : ic_->start_time;
    av_.av_seek_frame(ic_, -1, start, AVSEEK_FLAG_BACKWARD);
    av_.avcodec_flush_buffers(decoder_);
    int taken = 0;
    bool more = true, ended = false;
    while (more && taken < kFromStartPictures) {
      if (!ended) {
        const int read = av_.av_read_frame(ic_, packet_);
        if (read < 0) {
          ended = true;
          av_.avcodec_send_packet(decoder_, nullptr);
        } else if (packet_->stream_index != index_) {
          av_.av_packet_unref(packet_);
          continue;
        } else {
          av_.avcodec_send_packet(decoder_, packet_);
          av_.av_packet_unref(packet_);
        }
      }
      bool got = false;
      while (more && taken < kFromStartPictures &&
             av_.avcodec_receive_frame(decoder_, frame_) >= 0) {
        got = true;
        ++taken;
        more = take(frame_);
        av_.av_frame_unref(frame_);
      }
      if (ended && !got) break;
    }
  }

  AVRational PixelShape() const {
    const AVStream* st = ic_->streams[index_];
    return st->sample_aspect_ratio.num > 0 ? st->sample_aspect_ratio
                                           : st->codecpar->sample_aspect_ratio;
  }

  const AVFrame* Frame() const { return frame_; }
  void DoneWithFrame() { av_.av_frame_unref(frame_); }

 private:
  const TLibav& av_;
  int index_;
  std::chrono::steady_clock::time_point deadline_ = std::chrono::steady_clock::now() + kDeadline;
  AVFormatContext* ic_ = nullptr;
  AVCodecContext* decoder_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
  std::set<int64_t> seen_;
};

// The box of a stored width x height picture as it is shown, turned by
// clockwise degrees.
TBox Turned(const TBox& b, int clockwise, int width, int height) {
  if (b.x1 < 0) return b;
  switch (clockwise) {
    case 90:
      return {height - 1 - b.y2, height - 1 - b.y1, b.x1, b.x2};
    case 180:
      return {width - 1 - b.x2, width - 1 - b.x1, height - 1 - b.y2, height - 1 - b.y1};
    case 270:
      return {b.y1, b.y2, width - 1 - b.x2, width - 1 - b.x1};
    default:
      return b;
  }
}

// The turn ffmpeg gives the picture before the job's filters see it; an
// old rotate tag is the job's own filter, after ours.
int TurnSeen(const TSourceFacts& facts) {
  return facts.rotation.tag_only ? 0 : facts.rotation.clockwise;
}

}  // namespace

bool UprightSize(const TSourceFacts& facts, int& width, int& height) {
  if (facts.width <= 0 || facts.height <= 0) return false;
  const bool swapped = TurnSeen(facts) == 90 || TurnSeen(facts) == 270;
  width = swapped ? facts.height : facts.width;
  height = swapped ? facts.width : facts.height;
  return true;
}

bool LookForBars(const std::string& path, const TSourceFacts& facts, bool box, TCropLook& look,
                 int& pictures) {
  pictures = 0;
  if (!facts.read || facts.video_stream < 0) return false;
  if (facts.rotation.mirrored && !facts.rotation.tag_only) return false;
  if (!UprightSize(facts, look.width, look.height)) return false;
  std::string error;
  const TLibav* av = LoadLibav(error);
  if (!av) return false;
  TBarsReader reader(*av, facts.video_stream);
  if (!reader.Open(path)) return false;
  const int turn = TurnSeen(facts);
  // The pixels' shape, as the turn leaves it.
  const AVRational sar = reader.PixelShape();
  if (sar.num > 0 && sar.den > 0) {
    const bool swapped = turn == 90 || turn == 270;
    look.sar_num = swapped ? sar.den : sar.num;
    look.sar_den = swapped ? sar.num : sar.den;
  }
  if (!box) return true;

  TBox seen;
  bool readable = true;
  auto take = [&](const AVFrame* frame) {
    TBox one;
    if (!FrameBox(*av, frame, one)) {
      readable = false;
      return false;
    }
    ++pictures;
    seen.Add(one);
    return !seen.Whole(frame->width, frame->height);
  };
  int keys = 0;
  int stored_width = facts.width, stored_height = facts.height;
  if (facts.seconds > 0) {
    for (int i = 0; i < kPlaces && readable && !seen.Whole(stored_width, stored_height); ++i) {
      if (!reader.KeyPictureAt((i + 0.5) / kPlaces, facts.seconds)) continue;
      ++keys;
      stored_width = reader.Frame()->width, stored_height = reader.Frame()->height;
      take(reader.Frame());
      reader.DoneWithFrame();
    }
  }
  if (readable && keys < kFewestKeys && !seen.Whole(stored_width, stored_height))
    reader.PicturesFromStart([&](const AVFrame* frame) {
      stored_width = frame->width, stored_height = frame->height;
      return take(frame);
    });
  if (!readable || pictures == 0) return false;
  const TBox shown = Turned(seen, turn, stored_width, stored_height);
  const bool swapped = turn == 90 || turn == 270;
  look.width = swapped ? stored_height : stored_width;
  look.height = swapped ? stored_width : stored_height;
  look.x1 = shown.x1, look.x2 = shown.x2, look.y1 = shown.y1, look.y2 = shown.y2;
  return true;
}

}  // namespace encoder
