#include "rate_look.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace encoder {
namespace {

// Enough pictures to see a phone's rate wander, few enough to stay quick.
constexpr size_t kLookPictures = 240;
constexpr int kLookPackets = 3000;
constexpr int64_t kLookBytes = 32 << 20;
constexpr double kHighestRate = 480;

TRate RateOf(AVRational q) {
  return q.num > 0 && q.den > 0 ? TRate{q.num, q.den} : TRate{};
}

// Each step between pictures is a whole number of the rate's steps (a
// picture left out is no change of rate), within the time base's rounding:
// Matroska's milliseconds put 29.97 pictures 33 and 34 apart.
bool StepsFit(const std::vector<int64_t>& times, AVRational time_base, TRate rate) {
  const double step = static_cast<double>(time_base.den) * static_cast<double>(rate.den) /
                      (static_cast<double>(time_base.num) * static_cast<double>(rate.num));
  const double slack = std::max(1.0, step * 0.002);
  for (size_t i = 1; i < times.size(); ++i) {
    const double gap = static_cast<double>(times[i] - times[i - 1]);
    if (gap <= 0) continue;
    const double steps = std::max(1.0, std::round(gap / step));
    if (std::fabs(gap - steps * step) > slack * steps) return false;
  }
  return true;
}

}  // namespace

TStreamRate LookAtRate(const TLibav& av, AVFormatContext* ic, int index) {
  const AVStream* st = ic->streams[index];
  TStreamRate result;
  result.rate = RateOf(st->r_frame_rate);
  result.average = RateOf(st->avg_frame_rate);
  if (!result.rate.Known()) result.rate = result.average;
  if (!result.average.Known()) result.average = result.rate;
  if (!result.rate.Known()) return result;

  std::vector<int64_t> times;
  AVPacket* pkt = av.av_packet_alloc();
  int64_t bytes = 0;
  for (int n = 0; n < kLookPackets && times.size() < kLookPictures && bytes < kLookBytes &&
                  av.av_read_frame(ic, pkt) >= 0;
       ++n) {
    bytes += pkt->size;
    if (pkt->stream_index == index) {
      const int64_t at = pkt->pts != AV_NOPTS_VALUE ? pkt->pts : pkt->dts;
      if (at != AV_NOPTS_VALUE) times.push_back(at);
    }
    av.av_packet_unref(pkt);
  }
  av.av_packet_free(&pkt);
  const int64_t start = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
  av.av_seek_frame(ic, index, start, AVSEEK_FLAG_BACKWARD);
  // Pictures come in decoding order; their times rise in showing order.
  std::sort(times.begin(), times.end());
  // A rate past any camera's is the time base's, not the pictures'.
  result.variable = result.rate.Value() > kHighestRate ||
                    (times.size() >= 3 && !StepsFit(times, st->time_base, result.rate));
  if (result.variable) {
    std::vector<int64_t> gaps;
    for (size_t i = 1; i < times.size(); ++i)
      if (times[i] > times[i - 1]) gaps.push_back(times[i] - times[i - 1]);
    if (!gaps.empty()) {
      std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 10, gaps.end());
      const int64_t gap = gaps[gaps.size() / 10];
      result.peak = {st->time_base.den, gap * st->time_base.num};
    }
  }
  return result;
}

bool ContainerKeepsTimes(const TLibav& av, const std::string& output, const std::string& format) {
  const AVOutputFormat* muxer = format.empty()
                                    ? av.av_guess_format(nullptr, output.c_str(), nullptr)
                                    : av.av_guess_format(format.c_str(), nullptr, nullptr);
  if (!muxer || !muxer->name) return false;
  // Matroska and WebM, and the MP4 family: each picture's time is written.
  static constexpr const char* kTimed[] = {"matroska", "webm", "mp4",  "mov",
                                           "3gp",      "3g2",  "ipod", "psp"};
  for (const char* name : kTimed)
    if (std::string(muxer->name) == name) return true;
  return false;
}

}  // namespace encoder
