#include "clock_jumps.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace encoder {
namespace {

// Samples taken through the file before any halving.
constexpr int kSamples = 64;
// A stretch this short is read packet by packet.
constexpr int64_t kScanBytes = 1 << 20;
// The file's end is read from this far before it.
constexpr int64_t kTailBytes = 2 << 20;
// Packets read at most to find one of the stream with a time.
constexpr int kPacketsPerSample = 20000;
// ffmpeg takes a step of the clock larger than this (its
// -dts_delta_threshold), or any step back, for a jump and joins the two
// sides; smaller steps forward stay gaps in time.
constexpr double kLargestStep = 10;
// The walk's share of the probe's time, and what it leaves for the rest.
constexpr auto kBudget = std::chrono::seconds(10);
constexpr auto kBannerTime = std::chrono::seconds(5);

struct TSample {
  int64_t pos = -1;  // where its packet lies in the file
  double time = 0;   // seconds on the stream's clock
  double duration = 0;
};

class TClockWalk {
 public:
  TClockWalk(const TLibav& av, AVFormatContext* ic, int stream,
             std::chrono::steady_clock::time_point deadline)
      : av_(av), ic_(ic), stream_(stream), deadline_(deadline), packet_(av.av_packet_alloc()) {}
  ~TClockWalk() { av_.av_packet_free(&packet_); }
  TClockWalk(const TClockWalk&) = delete;
  TClockWalk& operator=(const TClockWalk&) = delete;

  bool Failed() const { return failed_ || !packet_; }
  // The last step of the clock seen from one packet to the next.
  double Step() const { return step_; }

  // The stream's first timed packet at or after pos.
  bool At(int64_t pos, TSample& sample) { return Seek(pos) && Next(sample); }

  // Its last timed packet, read from the tail of the file.
  bool Last(int64_t size, TSample& last) {
    if (!Seek(std::max<int64_t>(0, size - kTailBytes))) return false;
    bool found = false;
    for (TSample s; Next(s);) last = s, found = true;
    return found && !Failed();
  }

  // The time the stream plays from a to b, jumps of its clock left out.
  double Played(const TSample& a, const TSample& b) {
    if (Failed()) return 0;
    if (b.pos - a.pos <= kScanBytes) return Scan(a, b);
    if (Plausible(b.time - a.time, b.pos - a.pos)) return b.time - a.time;
    TSample middle;
    if (!At(a.pos + (b.pos - a.pos) / 2, middle) || middle.pos <= a.pos || middle.pos >= b.pos)
      return Scan(a, b);
    return Played(a, middle) + Played(middle, b);
  }

  // The bytes a second of the stretches between samples, their median:
  // a jump falls in one stretch or two, and does not move it.
  void LearnRate(const std::vector<TSample>& samples) {
    std::vector<double> rates;
    for (size_t k = 1; k < samples.size(); ++k) {
      const double seconds = samples[k].time - samples[k - 1].time;
      if (seconds > 0)
        rates.push_back(static_cast<double>(samples[k].pos - samples[k - 1].pos) / seconds);
    }
    if (rates.size() < 3) return;
    std::nth_element(rates.begin(), rates.begin() + rates.size() / 2, rates.end());
    rate_ = rates[rates.size() / 2];
  }

  void Rewind() { av_.av_seek_frame(ic_, -1, 0, AVSEEK_FLAG_BYTE); }

 private:
  bool Seek(int64_t pos) {
    if (Failed()) return false;
    return av_.av_seek_frame(ic_, -1, pos, AVSEEK_FLAG_BYTE | AVSEEK_FLAG_ANY) >= 0;
  }

  bool Next(TSample& sample) {
    const AVStream* st = ic_->streams[stream_];
    for (int n = 0; n < kPacketsPerSample; ++n) {
      if (std::chrono::steady_clock::now() > deadline_) {
        failed_ = true;
        return false;
      }
      const int err = av_.av_read_frame(ic_, packet_);
      if (err < 0) {
        // The deadline's interruption; a damaged end is only an end.
        if (err == AVERROR_EXIT) failed_ = true;
        return false;
      }
      const int64_t ts = packet_->dts != AV_NOPTS_VALUE ? packet_->dts : packet_->pts;
      const bool found =
          packet_->stream_index == stream_ && ts != AV_NOPTS_VALUE && packet_->pos >= 0;
      if (found)
        sample = {packet_->pos, static_cast<double>(ts) * av_q2d(st->time_base),
                  static_cast<double>(packet_->duration) * av_q2d(st->time_base)};
      av_.av_packet_unref(packet_);
      if (found) return true;
    }
    return false;
  }

  // Packet by packet from a to b, each step counted as ffmpeg counts it.
  double Scan(const TSample& a, const TSample& b) {
    if (!Seek(a.pos)) return 0;
    double played = 0, previous = a.time;
    for (TSample s; Next(s);) {
      if (s.pos <= a.pos) continue;
      // Across a jump ffmpeg puts the next packet where it expects it:
      // one step on.
      const double step = s.time - previous;
      if (step > 0 && step <= kLargestStep)
        played += step, step_ = step;
      else
        played += step_;
      previous = s.time;
      if (s.pos >= b.pos) break;
    }
    return played;
  }

  // Whether d seconds fit bytes at the file's rate, loosely: a bitrate
  // varies, a jump is far off.
  bool Plausible(double d, int64_t bytes) const {
    if (rate_ <= 0 || d < 0) return false;
    const double expected = static_cast<double>(bytes) / rate_;
    return d <= 2 * expected + kLargestStep && d >= expected / 2 - kLargestStep;
  }

  const TLibav& av_;
  AVFormatContext* ic_;
  int stream_;
  std::chrono::steady_clock::time_point deadline_;
  AVPacket* packet_;
  bool failed_ = false;
  double rate_ = 0;
  double step_ = 0;
};

// The stream whose clock is followed: the first picture, else the sound.
int ClockStream(const AVFormatContext* ic) {
  int audio = -1;
  for (unsigned i = 0; i < ic->nb_streams; ++i) {
    const AVStream* st = ic->streams[i];
    if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
        !(st->disposition & AV_DISPOSITION_ATTACHED_PIC))
      return static_cast<int>(i);
    if (st->codecpar->codec_type == AVMEDIA_TYPE_AUDIO && audio < 0) audio = static_cast<int>(i);
  }
  return audio;
}

}  // namespace

double PlayingSeconds(const TLibav& av, AVFormatContext* ic,
                      std::chrono::steady_clock::time_point deadline) {
  if (!(ic->iformat->flags & AVFMT_TS_DISCONT) || !ic->pb ||
      !(ic->pb->seekable & AVIO_SEEKABLE_NORMAL))
    return -1;
  const int64_t size = av.avio_size(ic->pb);
  const int stream = ClockStream(ic);
  if (size <= 0 || stream < 0) return -1;

  // The banner must still be printed in time, whatever the walk finds.
  const auto now = std::chrono::steady_clock::now();
  TClockWalk walk(av, ic, stream, std::min(now + kBudget, deadline - kBannerTime));
  std::vector<TSample> samples;
  for (int k = 0; k < kSamples; ++k) {
    TSample s;
    if (walk.At(size / kSamples * k, s) && (samples.empty() || s.pos > samples.back().pos))
      samples.push_back(s);
  }
  TSample last;
  const bool ended = walk.Last(size, last);
  double played = -1;
  if (ended && !samples.empty()) {
    while (!samples.empty() && samples.back().pos >= last.pos) samples.pop_back();
    samples.push_back(last);
    walk.LearnRate(samples);
    played = 0;
    for (size_t k = 1; k < samples.size(); ++k) played += walk.Played(samples[k - 1], samples[k]);
    // Where the clock runs on, the span is the time played.
    if (std::abs(last.time - samples.front().time - played) < 0.5) played = -1;
    if (played >= 0) played += last.duration > 0 ? last.duration : walk.Step();
  }
  const bool failed = walk.Failed();
  walk.Rewind();
  return failed ? -1 : played;
}

}  // namespace encoder
