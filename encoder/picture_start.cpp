#include "picture_start.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "libav.h"

namespace encoder {
namespace {

constexpr int kBufferBytes = 32 << 10;
// The sound rides ahead of the first picture by a fraction of a second.
constexpr int kPacketsToFirstPicture = 2000;
// Far beyond any probe size, as the conversion gives it: the size alone
// says when to stop.
constexpr int64_t kAnalyzeMicroseconds = 100000000000;

// The feed as libavformat reads it: forward only, as ffmpeg reads a pipe.
struct TReader {
  TInputFeed* feed = nullptr;
  std::string chunk;
  size_t at = 0;
  bool ended = false;
};

int ReadFeed(void* opaque, uint8_t* buffer, int size) {
  auto* reader = static_cast<TReader*>(opaque);
  while (reader->at >= reader->chunk.size()) {
    reader->at = 0;
    if (reader->ended || !reader->feed->Next(reader->chunk)) {
      reader->ended = true;
      reader->chunk.clear();
      return AVERROR_EOF;
    }
  }
  const size_t n = std::min(static_cast<size_t>(size), reader->chunk.size() - reader->at);
  std::memcpy(buffer, reader->chunk.data() + reader->at, n);
  reader->at += n;
  return static_cast<int>(n);
}

// The first picture's time stamp minus the earliest of all, in seconds.
double Delay(const AVFormatContext* ic) {
  if (ic->start_time == AV_NOPTS_VALUE) return 0;
  for (unsigned i = 0; i < ic->nb_streams; ++i) {
    const AVStream* st = ic->streams[i];
    if (st->codecpar->codec_type != AVMEDIA_TYPE_VIDEO) continue;
    if (st->start_time == AV_NOPTS_VALUE) return 0;
    const double first = static_cast<double>(st->start_time) * av_q2d(st->time_base);
    return std::max(0.0, first - static_cast<double>(ic->start_time) / AV_TIME_BASE);
  }
  return 0;
}

}  // namespace

double FirstPictureDelay(TInputFeed& feed, int64_t probe_bytes) {
  std::string error;
  const TLibav* av = LoadLibav(error);
  if (!av) return 0;
  av->av_log_set_level(AV_LOG_QUIET);
  TReader reader;
  reader.feed = &feed;
  auto* buffer = static_cast<uint8_t*>(av->av_malloc(kBufferBytes));
  AVIOContext* io =
      buffer ? av->avio_alloc_context(buffer, kBufferBytes, 0, &reader, ReadFeed, nullptr, nullptr)
             : nullptr;
  AVFormatContext* ic = io ? av->avformat_alloc_context() : nullptr;
  double delay = 0;
  if (ic) {
    ic->pb = io;
    ic->flags |= AVFMT_FLAG_CUSTOM_IO;
    ic->probesize = probe_bytes;
    ic->max_analyze_duration = kAnalyzeMicroseconds;
    // The same reading as the conversion's finds the same first time stamps.
    if (av->avformat_open_input(&ic, "", av->av_find_input_format("mpeg"), nullptr) == 0) {
      if (av->avformat_find_stream_info(ic, nullptr) >= 0) delay = Delay(ic);
      av->avformat_close_input(&ic);
    }
  }
  if (io) {
    av->av_freep(&io->buffer);
    av->avio_context_free(&io);
  } else {
    av->av_freep(&buffer);
  }
  return delay;
}

double FileFirstPictureDelay(const std::string& path) {
  std::string error;
  const TLibav* av = LoadLibav(error);
  if (!av) return 0;
  av->av_log_set_level(AV_LOG_QUIET);
  AVFormatContext* ic = nullptr;
  if (av->avformat_open_input(&ic, ("file:" + path).c_str(), nullptr, nullptr) != 0) return 0;
  double delay = 0;
  AVPacket* packet = av->av_packet_alloc();
  // ffmpeg counts from the file's start time; the first picture shown is
  // its first key picture's (a group's leading pictures cannot be decoded).
  if (packet && av->avformat_find_stream_info(ic, nullptr) >= 0 &&
      ic->start_time != AV_NOPTS_VALUE) {
    for (int read = 0; read < kPacketsToFirstPicture && av->av_read_frame(ic, packet) >= 0;
         ++read) {
      const AVStream* st = ic->streams[packet->stream_index];
      const bool first = st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
                         (packet->flags & AV_PKT_FLAG_KEY) && packet->pts != AV_NOPTS_VALUE;
      if (first)
        delay = std::max(0.0, static_cast<double>(packet->pts) * av_q2d(st->time_base) -
                                  static_cast<double>(ic->start_time) / AV_TIME_BASE);
      av->av_packet_unref(packet);
      if (first) break;
    }
  }
  av->av_packet_free(&packet);
  av->avformat_close_input(&ic);
  return delay;
}

}  // namespace encoder
