#include "interlace.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <sstream>

#include "bars_look.h"
#include "child_process.h"
#include "crop.h"
#include "dvd_input.h"
#include "ffmpeg_run.h"
#include "field_chance.h"
#include "pump.h"

namespace encoder {
namespace {

// Three looks spread over the input see more than its opening titles; a
// short input is looked at whole, once.
constexpr double kWindows[] = {0.1, 0.45, 0.8};
constexpr int kWindowFrames = 100;
constexpr double kWholeBelowSeconds = 30;
constexpr int64_t kWindowBytes = 8 << 20;  // 100 DVD pictures at 9.8 Mbit/s and more

// Fewer moving pictures than this tell nothing: the flags decide.
constexpr int kFewestJudged = 24;
// Share of combed pictures above which the source is interlaced: low when
// the decoder flags its pictures interlaced (slow motion combs little),
// higher when it says progressive (idet errs on fine detail now and then).
constexpr double kCombedFlagged = 0.04;
constexpr double kCombedUnflagged = 0.15;
// Share of combed pictures that must agree on which field comes first.
constexpr double kOneOrder = 0.8;
// 3:2 pulldown repeats a field in two pictures of five.
constexpr double kPulldownLow = 0.2, kPulldownHigh = 0.6;
// A first window this clear ends the look.
constexpr double kClearCombed = 0.02, kClearRepeated = 0.05, kClearOneOrder = 0.6;

int CountAfter(const std::string& line, const std::string& key) {
  const size_t at = line.find(key);
  return at == std::string::npos ? 0 : std::atoi(line.c_str() + at + key.size());
}

// "25 fps", "29.97 fps" in the input's stream line.
double FrameRate(const std::string& line) {
  const size_t fps = line.find(" fps");
  if (fps == std::string::npos) return 0;
  size_t start = line.rfind(' ', fps - 1);
  start = start == std::string::npos ? 0 : start + 1;
  return std::atof(line.substr(start, fps - start).c_str());
}

std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", seconds);
  return text;
}

// ffmpeg over one window: the picture stream alone, through showinfo, idet
// and (when bars are looked for) cropdetect into nothing.
std::vector<std::string> LookCommand(const TInputSource& source, bool fed, double start_seconds,
                                     int frames, const std::string& filters) {
  std::vector<std::string> args = {FfmpegProgram(), "-hide_banner", "-nostats"};
  if (!fed) args.push_back("-nostdin");
  args.insert(args.end(), {"-loglevel", "info"});
  args.insert(args.end(), source.options.begin(), source.options.end());
  // From the key frame before the point on: decoding up to the point would
  // cost more than the look itself.
  if (!fed && start_seconds > 0)
    args.insert(args.end(), {"-noaccurate_seek", "-ss", Seconds(start_seconds)});
  // showinfo tells each picture's flag; its checksums would only cost time.
  args.insert(args.end(),
              {"-i", fed ? "pipe:0" : source.ffmpeg_input, "-map", "0:v:0", "-frames:v",
               std::to_string(frames), "-vf", filters, "-an", "-sn", "-dn", "-f", "null", "-"});
  return args;
}

// Runs the looks side by side, each fed by its own feed when it has one, and
// adds up their logs. False when a stop came first.
bool RunLooks(const std::vector<std::vector<std::string>>& commands,
              const std::vector<std::shared_ptr<TInputFeed>>& feeds, TScanCounts& counts,
              TCropLook& crop) {
  std::vector<TChild> children;
  std::vector<std::string> logs(commands.size());
  TPump pump;
  for (size_t i = 0; i < commands.size(); ++i) {
    const std::shared_ptr<TInputFeed>& feed = feeds[i];
    std::vector<TPipeEnd> pipes = {{2, TPipeDirection::FromChild}};
    if (feed) pipes.push_back({0, TPipeDirection::ToChild});
    TChild child;
    if (StartChild(commands[i], pipes, child) != 0) continue;  // the run itself will tell
    pump.Read(child.fds[0], [&logs, i](std::string_view s) { logs[i] += s; });
    if (feed)
      pump.Feed({pump.AddSink(child.fds[1])},
                [feed](std::string& chunk) { return feed->Next(chunk); });
    children.push_back(child);
  }
  if (!pump.Run()) {
    for (TChild& child : children) KillChild(child);
    return false;
  }
  // A sample cut off mid-picture ends in errors: the counts stand.
  for (TChild& child : children) WaitChild(child);
  for (const std::string& log : logs) {
    AddScanLog(log, counts);
    AddCropLog(log, crop);
  }
  return true;
}

// A window of progressive pictures: no field repeated in a telecine's
// rhythm, and hardly one combed, or combed in both orders alike (idet's
// errors on fine detail, never two fields a moment apart).
bool Clear(const TScanCounts& c) {
  const int judged = c.tff + c.bff + c.progressive;
  const int combed = c.tff + c.bff;
  const int fields = c.repeated + c.not_repeated;
  if (judged < kFewestJudged || c.repeated > fields * kClearRepeated) return false;
  return combed <= judged * kClearCombed || std::max(c.tff, c.bff) < combed * kClearOneOrder;
}

// The box reaches every edge: no bar is left to find.
bool NoBars(const TCropLook& c) {
  return c.x1 >= 0 && c.x1 < 2 && c.y1 < 2 && c.x2 >= c.width - 2 && c.y2 >= c.height - 2;
}

// stop_when_clear: a first window that is plainly progressive ends the
// look (not where the decoder's flags say interlaced: there a film's
// opening may be whole pictures and the rest fields).
bool Look(const TInputSource& source, double seconds, bool bars, bool stop_when_clear,
          TScanCounts& counts, TCropLook& crop) {
  // showinfo first: idet rewrites each picture's field flags with its own
  // verdict, and the decoder's flags are what showinfo is to tell.
  const std::string filters =
      std::string("showinfo=checksum=0,idet") + (bars ? "," + CropDetectFilter() : "");
  if (!source.feed) {
    // A file seeks to each window itself: the three decode at once.
    if (seconds < kWholeBelowSeconds)
      return RunLooks({LookCommand(source, false, 0, kWindowFrames * 3, filters)}, {nullptr},
                      counts, crop);
    // The first window alone: where it shows no sign of fields (and no
    // bar that more pictures could undo), the others would not change the
    // verdict.
    if (!RunLooks({LookCommand(source, false, kWindows[0] * seconds, kWindowFrames, filters)},
                  {nullptr}, counts, crop))
      return false;
    if (stop_when_clear && Clear(counts) && (!bars || NoBars(crop))) return true;
    std::vector<std::vector<std::string>> commands;
    for (size_t i = 1; i < std::size(kWindows); ++i)
      commands.push_back(LookCommand(source, false, kWindows[i] * seconds, kWindowFrames, filters));
    return RunLooks(commands, std::vector<std::shared_ptr<TInputFeed>>(commands.size()), counts,
                    crop);
  }
  // A disc's samples are read one after another: its drive seeks slowly.
  for (double at : kWindows) {
    if (!source.sample) return true;
    std::shared_ptr<TInputFeed> feed = source.sample(at, kWindowBytes);
    if (!feed) return true;
    if (!RunLooks({LookCommand(source, true, 0, kWindowFrames, filters)}, {feed}, counts, crop))
      return false;
  }
  return true;
}

std::string Pictures(int n) {
  return std::to_string(n) + (n == 1 ? " picture" : " pictures");
}

// The filter goes first: before a burnt-in sub-picture is laid over the
// picture, and before the picture is fitted or scaled.
void PutInFront(TEncodeJob& job, TInputSource& source, const std::string& filter) {
  for (size_t i = 0; i + 1 < source.video_map.size(); ++i) {
    if (source.video_map[i] != "-filter_complex") continue;
    std::string& graph = source.video_map[i + 1];
    // The graph reads the file's picture stream by its number ("[0:0]").
    const size_t input_end = graph.find(']');
    if (graph.rfind("[0:", 0) == 0 && input_end != std::string::npos)
      graph.insert(input_end + 1, filter + "[whole];[whole]");
    return;
  }
  // ffmpeg takes the last -vf given.
  for (auto o = job.options.rbegin(); o != job.options.rend(); ++o) {
    if (o->name == "-vf" || o->name == "-filter:v") {
      o->value = filter + "," + o->value;
      return;
    }
  }
  job.options.push_back({"-vf", filter, true});
}

}  // namespace

void AddScanLog(const std::string& log, TScanCounts& counts) {
  std::istringstream lines(log);
  std::string line;
  bool rate_seen = counts.frame_rate > 0;
  while (std::getline(lines, line)) {
    if (line.find("Multi frame detection:") != std::string::npos) {
      counts.tff += CountAfter(line, "TFF:");
      counts.bff += CountAfter(line, "BFF:");
      counts.progressive += CountAfter(line, "Progressive:");
    } else if (line.find("Repeated Fields:") != std::string::npos) {
      counts.not_repeated += CountAfter(line, "Neither:");
      counts.repeated += CountAfter(line, "Top:") + CountAfter(line, "Bottom:");
    } else if (line.find("Parsed_showinfo") != std::string::npos) {
      if (line.find(" i:P ") != std::string::npos) ++counts.flagged_progressive;
      if (line.find(" i:T ") != std::string::npos || line.find(" i:B ") != std::string::npos)
        ++counts.flagged_interlaced;
    } else if (!rate_seen && line.find("Stream #0:") != std::string::npos &&
               line.find("Video:") != std::string::npos) {
      counts.frame_rate = FrameRate(line);
      rate_seen = true;
    }
  }
}

TScan JudgeScan(const TScanCounts& c) {
  const bool flagged = c.flagged_interlaced > c.flagged_progressive;
  const int judged = c.tff + c.bff + c.progressive;
  if (judged < kFewestJudged) return flagged ? TScan::Interlaced : TScan::Progressive;
  const double combed = static_cast<double>(c.tff + c.bff) / judged;
  const int fields = c.repeated + c.not_repeated;
  const double repeated = fields > 0 ? static_cast<double>(c.repeated) / fields : 0;
  // Film telecined for NTSC: 24000/1001 pictures spread over 30000/1001.
  const bool ntsc = c.frame_rate > 29.9 && c.frame_rate < 30.05;
  // Two fields a moment apart come in one order all along; idet's errors on
  // fine progressive detail come in both.
  const double one_order = static_cast<double>(std::max(c.tff, c.bff)) / (c.tff + c.bff + 1e-9);
  if (one_order < kOneOrder) return TScan::Progressive;
  if (ntsc && combed >= kCombedUnflagged && repeated >= kPulldownLow && repeated <= kPulldownHigh)
    return TScan::Telecined;
  return combed >= (flagged ? kCombedFlagged : kCombedUnflagged) ? TScan::Interlaced
                                                                 : TScan::Progressive;
}

std::string ScanFilter(TScan scan, bool top_field_first) {
  const std::string parity = top_field_first ? "tff" : "bff";
  switch (scan) {
    case TScan::Progressive:
      return {};
    case TScan::Interlaced:
      return "bwdif=mode=send_frame:parity=" + parity + ":deint=all";
    case TScan::Telecined:
      // Pictures that no field match makes whole are deinterlaced; then the
      // repeated one of each five goes. Always that one: a repeat coded twice
      // differs by more than decimate's threshold of a duplicate, and at a
      // cut it would drop the cut's film frame and keep the repeat.
      return "fieldmatch=order=" + parity +
             ":combmatch=full,bwdif=mode=send_frame:parity=" + parity +
             ":deint=interlaced,decimate=scthresh=100";
  }
  return {};
}

bool MakePicturesWhole(TEncodeJob& job, TInputSource& source, const TSourceFacts& facts,
                       std::vector<std::string>& told) {
  if (job.no_video) return true;
  if (source.feed ? source.video_map.empty() : !OutputTakesPicture(job)) return true;
  // Bars go only where the size is free: not from a disc target's fixed
  // frame, nor from a picture stretched to a size.
  bool disc_target = false;
  for (const TOption& o : job.options)
    if (o.name == "-target") disc_target = true;
  bool bars = job.crop != TCropMode::None && !disc_target;
  int width = 0, height = 0;
  if (bars && !source.feed && !job.keep_shape && UprightSize(facts, width, height)) {
    TCropLook size;
    size.width = width, size.height = height;
    bars = SizeFollowsSource(job, size);
  }
  bool scan = job.deinterlace != TDeinterlace::Never;
  // A disc's title is MPEG-2 at a television size: always looked at.
  if (scan && job.deinterlace == TDeinterlace::Auto && !source.feed) {
    const TFieldChance chance = ChanceOfFields(facts);
    told.push_back(chance.why);
    scan = chance.look;
  }
  if (!scan && !bars) return true;
  TScanCounts counts;
  TCropLook crop;
  int pictures = 0;
  if (!scan && !source.feed &&
      LookForBars(job.input, facts, job.crop == TCropMode::Auto, crop, pictures)) {
    if (job.crop == TCropMode::Auto)
      told.push_back("Looked for black bars in " + Pictures(pictures));
  } else {
    crop = {};
    if (!Look(source, facts.seconds, bars, !FlaggedInterlaced(facts), counts, crop)) return false;
    if (scan)
      told.push_back("Looked for fields in " +
                     Pictures(counts.flagged_interlaced + counts.flagged_progressive));
  }
  std::string filter;
  if (scan) {
    TScan judged = JudgeScan(counts);
    if (job.deinterlace == TDeinterlace::Always && judged == TScan::Progressive)
      judged = TScan::Interlaced;
    filter = ScanFilter(judged, counts.tff >= counts.bff);
    if (!filter.empty()) {
      job.film_restored = judged == TScan::Telecined;
      told.push_back(judged == TScan::Telecined ? "Telecined film: its film frames are restored"
                                                : "Interlaced pictures: deinterlaced");
    }
  }
  if (bars && (job.keep_shape || SizeFollowsSource(job, crop))) {
    const TCropBars cut = job.crop == TCropMode::Auto ? JudgeCrop(crop) : job.crop_bars;
    const int kept_width = crop.width - cut.left - cut.right;
    const int kept_height = crop.height - cut.top - cut.bottom;
    if (cut.Any() && crop.width > 0 && kept_width >= 16 && kept_height >= 16) {
      job.crop_bars = cut;
      PutCropInFront(job, source, filter, cut, crop);
      told.push_back("Black bars cropped: " + std::to_string(cut.top) + ":" +
                     std::to_string(cut.bottom) + ":" + std::to_string(cut.left) + ":" +
                     std::to_string(cut.right) + ", picture " + std::to_string(kept_width) + "x" +
                     std::to_string(kept_height));
      return true;
    }
  }
  if (!filter.empty()) PutInFront(job, source, filter);
  return true;
}

}  // namespace encoder
