#include "job_rate.h"

#include <cmath>
#include <iterator>

#include "frame_rate.h"
#include "libav.h"
#include "rate_look.h"

namespace encoder {
namespace {

TOption* LastRate(TEncodeJob& job) {
  TOption* last = nullptr;
  for (TOption& o : job.options)
    if (o.name == "-r" || o.name == "-r:v") last = &o;
  return last;
}

void SetRate(TEncodeJob& job, TRate rate) {
  if (TOption* asked = LastRate(job)) {
    asked->value = RateText(rate);
    return;
  }
  job.options.push_back({"-r", RateText(rate), true});
}

// Steps a container that counts pictures at a fixed rate is laid out on.
constexpr TRate kSteadyRates[] = {{24000, 1001}, {24, 1}, {25, 1},       {30000, 1001}, {30, 1},
                                  {48, 1},       {50, 1}, {60000, 1001}, {60, 1},       {120, 1}};

// For a variable rate in such a container: steps fine enough for its busiest
// stretch, so that no two pictures fall on one step and none is lost (a
// picture a little early takes the next step).
TRate SteadyRateFor(TRate peak) {
  for (const TRate& rate : kSteadyRates)
    if (rate.Value() >= peak.Value() * 0.8) return rate;
  return kSteadyRates[std::size(kSteadyRates) - 1];
}

// A filter after the picture's other filters: at the end of a graph that
// burns a sub-picture in, else of the job's -vf.
void AppendVideoFilter(TEncodeJob& job, TInputSource& source, const std::string& filter) {
  for (size_t i = 0; i + 1 < source.video_map.size(); ++i) {
    if (source.video_map[i] != "-filter_complex") continue;
    std::string& graph = source.video_map[i + 1];
    const size_t label = graph.rfind('[');
    if (label != std::string::npos && label > 0) graph.insert(label, "," + filter);
    return;
  }
  for (auto o = job.options.rbegin(); o != job.options.rend(); ++o) {
    if (o->name == "-vf" || o->name == "-filter:v") {
      o->value += "," + filter;
      return;
    }
  }
  job.options.push_back({"-vf", filter, true});
}

bool KeepsTimes(const TEncodeJob& job) {
  std::string error;
  const TLibav* av = LoadLibav(error);
  return !av || ContainerKeepsTimes(*av, job.output, job.format);
}

// The rate the job writes, by the rules in job_rate.h; unknown for the
// pictures' own times.
TRate ChooseRate(TEncodeJob& job, const TSourceFacts& facts) {
  const double cap = job.max_fps.Value();  // 0: none
  const TOption* asked = LastRate(job);
  const TRate rate = asked ? ParseRate(asked->value) : TRate{};
  // The pictures' own rate, as far as it is known.
  TRate source = facts.variable_rate ? TRate{} : facts.frame_rate;
  if (job.film_restored) {
    source = kFilmRate;
    // A rate that only repeats the video's 29.97 (or what the ceiling leaves
    // of it) would bring back the pictures the restoring took out; a rate a
    // format demands (-target) is not ours to change.
    if (asked && SameRate(rate, CappedRate(kNtscRate, cap))) return CappedRate(kFilmRate, cap);
  }
  if (!job.max_fps.Known()) {
    if (!asked && facts.variable_rate && facts.peak_rate.Known() && !KeepsTimes(job))
      return SteadyRateFor(facts.peak_rate);
    return rate;
  }
  if (asked) return rate.Known() && rate.Value() > cap + 1e-6 ? CappedRate(rate, cap) : rate;
  // No rate asked: a device still takes no more than its ceiling, evenly
  // from a steady source, else at the ceiling itself.
  return source.Known() ? CappedRate(source, cap) : job.max_fps;
}

}  // namespace

void FitFrameRate(TEncodeJob& job, TInputSource& source, const TSourceFacts& facts) {
  if (job.no_video) return;
  const TRate rate = ChooseRate(job, facts);
  if (!rate.Known()) {
    // The pictures keep their own times, to the millisecond: ffmpeg would
    // otherwise lay them on steps of their average rate, losing the ones
    // that come closer together, or repeating pictures in an MP4.
    if (facts.variable_rate)
      job.options.insert(job.options.end(), {{"-fps_mode:v", "passthrough", true},
                                             {"-enc_time_base:v", "1/1000", true}});
    return;
  }
  SetRate(job, rate);
  const TRate own = job.film_restored     ? kFilmRate
                    : facts.variable_rate ? TRate{}
                                          : facts.frame_rate;
  if (!own.Known() || !SameRate(CappedRate(own, rate.Value()), rate)) return;
  // A steady source at its own rate, or every nth picture of it, counted:
  // each keeps its own time, put on the rate's nearest step (a video that
  // starts half a step after its sound would have pictures fall on either
  // side). ffmpeg's own rate conversion would repeat the first picture
  // there, and let the pictures it keeps fall up to a step and a half
  // behind their sound.
  const std::string r = "*" + RateText(rate);
  // Where the output starts at the first picture (-ss on a disc's stream),
  // that picture must not be put on the step before it, or it is cut.
  const std::string start = source.output_start.empty() ? "round" : "ceil";
  std::string filter = "setpts='(round((PTS-STARTPTS)*TB" + r + ")+" + start + "(STARTPTS*TB" +
                       r + "))/(TB" + r + ")'";
  const long every = std::lround(own.Value() / rate.Value());
  if (every > 1) filter = "select='not(mod(n," + std::to_string(every) + "))'," + filter;
  AppendVideoFilter(job, source, filter);
  job.options.push_back({"-fps_mode:v", "passthrough", true});
}

}  // namespace encoder
