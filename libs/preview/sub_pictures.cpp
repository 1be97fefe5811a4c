/*
 * Decodes one sub-picture stream of a DVD title on a thread that the constructor starts and the
 * destructor stops and joins. Run reads the title sector by sector and keeps the private-stream
 * packets whose substream byte equals the id. It gathers them into units sized by their first two
 * bytes and hands each whole unit to ffmpeg's DVD subtitle decoder. Pictures are kept sorted by
 * start time under a mutex, so At can answer while reading goes on.
 */
#include "sub_pictures.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <algorithm>
#include <cstdint>
#include <string>

namespace preview {
namespace {

// Pictures that tell no end of their own are gone after this long.
constexpr double kLongestShow = 60;
constexpr int kSectorsPerRead = 64;

// ffmpeg's DVD subtitle decoder, given the disc's colours.
class TDecoder {
 public:
  explicit TDecoder(const std::string& palette) {
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_DVD_SUBTITLE);
    if (!codec) return;
    context_ = avcodec_alloc_context3(codec);
    if (!context_) return;
    AVDictionary* options = nullptr;
    if (!palette.empty()) av_dict_set(&options, "palette", palette.c_str(), 0);
    // When opening fails, the context is freed to null, so Decode then returns false.
    if (avcodec_open2(context_, codec, &options) < 0) avcodec_free_context(&context_);
    av_dict_free(&options);
    packet_ = av_packet_alloc();
  }
  ~TDecoder() {
    av_packet_free(&packet_);
    avcodec_free_context(&context_);
  }
  TDecoder(const TDecoder&) = delete;
  TDecoder& operator=(const TDecoder&) = delete;

  // One whole sub-picture unit; false when it gives no picture.
  bool Decode(std::vector<uint8_t>& unit, AVSubtitle& subtitle) {
    if (!context_ || !packet_) return false;
    // The packet points into unit without copying it.
    packet_->data = unit.data();
    packet_->size = static_cast<int>(unit.size());
    int got = 0;
    return avcodec_decode_subtitle2(context_, &subtitle, &got, packet_) >= 0 && got;
  }

 private:
  AVCodecContext* context_ = nullptr;
  AVPacket* packet_ = nullptr;
};

int64_t PesTime(const uint8_t* p) {
  // A 33-bit 90 kHz timestamp packed around marker bits. Bytes 21 00 05 BF 21 give 2 << 15 + 0xBF
  // << 7 + 16 = 90000, one second.
  return (int64_t{p[0]} >> 1 & 7) << 30 | int64_t{p[1]} << 22 | (int64_t{p[2]} >> 1) << 15 |
         int64_t{p[3]} << 7 | p[4] >> 1;
}

// The picture of a bitmap rectangle, its colours with their contrast.
QImage ImageOf(const AVSubtitleRect& rect) {
  QImage image(rect.w, rect.h, QImage::Format_ARGB32);
  const auto* colours = reinterpret_cast<const uint32_t*>(rect.data[1]);
  for (int y = 0; y < rect.h; ++y) {
    const uint8_t* in = rect.data[0] + y * rect.linesize[0];
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
    // Indices at or past the palette's colour count become transparent.
    for (int x = 0; x < rect.w; ++x) out[x] = in[x] < rect.nb_colors ? colours[in[x]] : 0;
  }
  return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

TSubPictures::TSubPictures(const vts::TAddress& address, int id, int64_t from) : id_(id) {
  vts::TTitleStream stream;
  int width = 0, height = 0;
  if (stream.Open(address).empty() && stream.PictureSize(width, height))
    canvas_ = QSize(width, height);
  // The thread starts last, after id_ and canvas_ are set. A canvas whose size could not be read
  // is left unset.
  thread_ = std::thread(&TSubPictures::Run, this, address, from);
}

TSubPictures::~TSubPictures() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

bool TSubPictures::At(double seconds, QImage& picture, QRect& place, QSize& canvas) const {
  std::lock_guard lock(mutex_);
  auto after = std::upper_bound(pictures_.begin(), pictures_.end(), seconds,
                                [](double s, const TPicture& p) { return s < p.start; });
  if (after == pictures_.begin()) return false;
  const TPicture& shown = *(after - 1);
  // With a picture at 10 s that has no end and the next at 30 s: at 25 s the first shows, its end
  // being min(70, 30) = 30. At 30 s upper_bound passes the second, which takes over.
  double end = shown.end > shown.start ? shown.end : shown.start + kLongestShow;
  if (after != pictures_.end()) end = std::min(end, after->start);
  if (seconds >= end || shown.image.isNull()) return false;
  picture = shown.image;
  place = shown.place;
  canvas = canvas_;
  return true;
}

void TSubPictures::Add(TPicture picture) {
  std::lock_guard lock(mutex_);
  auto at = std::upper_bound(pictures_.begin(), pictures_.end(), picture.start,
                             [](double s, const TPicture& p) { return s < p.start; });
  // Inserting after equal starts keeps the pictures sorted, with ties in arrival order.
  pictures_.insert(at, std::move(picture));
}

void TSubPictures::Run(vts::TAddress address, int64_t from) {
  vts::TTitleStream stream;
  if (!stream.Open(address).empty()) return;
  TDecoder decoder(stream.SubPicturePaletteText());
  // A negative or too-large from is clamped to the title, then rounded down to a sector boundary.
  from = std::clamp<int64_t>(from, 0, stream.Size()) / vts::kSectorSize * vts::kSectorSize;

  std::vector<uint8_t> unit;  // the unit being gathered
  size_t unit_size = 0;
  int64_t unit_time = -1;
  const auto finish_unit = [&] {
    AVSubtitle subtitle{};
    if (unit_time >= 0 && decoder.Decode(unit, subtitle)) {
      TPicture picture;
      // Converts ticks to seconds: unit_time 90000 with a 500 ms start delay gives (90000 + 45000)
      // / 90000 = 1.5 s. An end is kept only when it comes after the start and is not UINT32_MAX.
      picture.start = (unit_time + subtitle.start_display_time * 90.0) / 90000.0;
      if (subtitle.end_display_time > subtitle.start_display_time &&
          subtitle.end_display_time != UINT32_MAX)
        picture.end = (unit_time + subtitle.end_display_time * 90.0) / 90000.0;
      for (unsigned k = 0; k < subtitle.num_rects; ++k) {
        const AVSubtitleRect& rect = *subtitle.rects[k];
        if (rect.type != SUBTITLE_BITMAP || rect.w <= 0 || rect.h <= 0) continue;
        picture.image = ImageOf(rect);
        picture.place = QRect(rect.x, rect.y, rect.w, rect.h);
        break;
      }
      // A unit without a picture ends the one before: it is kept, empty.
      Add(std::move(picture));
      avsubtitle_free(&subtitle);
    }
    unit.clear();
    unit_size = 0;
    unit_time = -1;
  };
  const auto take = [&](const uint8_t* data, size_t size, int64_t time) {
    if (unit.empty()) {
      if (size < 2) return;
      // The unit's first two bytes are its whole size, big-endian.
      unit_size = size_t{data[0]} << 8 | data[1];
      unit_time = time;
    }
    unit.insert(unit.end(), data, data + size);
    if (unit.size() >= unit_size) finish_unit();
  };
  const auto read_pack = [&](const uint8_t* pack) {
    if (pack[0] != 0 || pack[1] != 0 || pack[2] != 1 || pack[3] != 0xBA) return;
    // The pack header is 14 bytes, plus the stuffing length held in the low three bits of byte 13.
    size_t pos = 14 + (pack[13] & 7);
    while (pos + 9 <= vts::kSectorSize) {
      const uint8_t* p = pack + pos;
      if (p[0] != 0 || p[1] != 0 || p[2] != 1) return;
      // A packet runs 6 header bytes plus its length field, clipped at the sector's end.
      const size_t end = std::min<size_t>(pos + 6 + (size_t{p[4]} << 8 | p[5]), vts::kSectorSize);
      const size_t payload = pos + 9 + p[8];
      if (p[3] == 0xBD && payload < end && pack[payload] == id_) {
        // The time flag counts only when its five bytes fit before the packet's end.
        const int64_t time = (p[7] & 0x80) && pos + 14 <= end ? PesTime(p + 9) : -1;
        // A unit starts where a time is told; one cut short is dropped.
        if (time >= 0 && !unit.empty()) {
          unit.clear();
          unit_size = 0;
        }
        // Packets without a time only continue an open unit; with no unit open they are skipped.
        if (time >= 0 || !unit.empty()) take(pack + payload + 1, end - payload - 1, time);
      }
      pos = end;
    }
  };
  const auto read_span = [&](int64_t start, int64_t stop) {
    if (stream.Seek(start) < 0) return;
    std::vector<uint8_t> buffer(kSectorsPerRead * vts::kSectorSize);
    // stop_ is checked once per read, so the destructor waits for at most one read.
    for (int64_t at = start; at < stop && !stop_;) {
      const int64_t want = std::min<int64_t>(buffer.size(), stop - at);
      const int64_t n = stream.Read(buffer.data(), want);
      if (n <= 0) return;
      for (int64_t k = 0; k + vts::kSectorSize <= n; k += vts::kSectorSize)
        read_pack(buffer.data() + k);
      at += n;
    }
  };
  // Reading starts at from and wraps to the title's start afterwards. The unit is cleared in
  // between so that bytes from the end are not joined with bytes from the start.
  read_span(from, stream.Size());
  unit.clear();
  if (from > 0) read_span(0, from);
}

}  // namespace preview
