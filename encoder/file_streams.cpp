#include "file_streams.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "output_file.h"
#include "subtitle_text.h"

namespace encoder {
namespace {

// A phone's place: carried only when asked for.
constexpr const char* kLocationKeys[] = {"location", "location-eng",
                                         "com.apple.quicktime.location.ISO6709",
                                         "com.apple.quicktime.location.accuracy.horizontal"};

// Tone mapping: hable keeps the midtones and rolls the highlights off softly.
constexpr const char* kToneMapMethod = "hable";
// The SDR white the linear light is scaled to, in nits.
constexpr double kReferenceWhite = 100;

// The source container's bookkeeping, which means nothing in another one.
constexpr const char* kContainerKeys[] = {"major_brand", "minor_version", "compatible_brands"};

std::string OutputMuxer(const TEncodeJob& job) {
  return Lowered(job.format.empty() ? MuxerFor(job.output) : job.format);
}

bool IsMp4Family(const std::string& muxer) {
  return muxer == "mp4" || muxer == "ipod" || muxer == "mov" || muxer == "psp";
}

// Containers that take a song's cover picture beside its audio.
bool HoldsCovers(const std::string& muxer) {
  return muxer == "mp3" || muxer == "flac" || IsMp4Family(muxer);
}

std::string LastValue(const std::vector<TOption>& options, std::string_view name) {
  std::string value;
  for (const TOption& o : options)
    if (o.name == name) value = o.value;
  return value;
}

std::string Join(const std::vector<std::string>& filters) {
  std::string chain;
  for (const std::string& f : filters) chain += (chain.empty() ? "" : ",") + f;
  return chain;
}

// What a chosen subtitle is made of.
struct TSubtitleChoice {
  bool chosen = false;
  bool external = false;
  bool picture = false;
  int stream = -1;    // its number in the file
  int position = -1;  // among the file's subtitle tracks, from 0
  std::string codec;  // "subrip", "ass", "dvd_subtitle" ...
  // The encoding its text is converted from to UTF-8 ("CP1252"), or "".
  std::string charset;
};

std::string ChooseSubtitle(const TEncodeJob& job, const TSourceFacts& facts,
                           TSubtitleChoice& choice) {
  if (!job.subtitle_file.empty()) {
    if (std::string why = NotARegularFile(job.subtitle_file); !why.empty())
      return "the subtitle file " + job.subtitle_file + ": " + why;
    choice.chosen = choice.external = true;
    const std::string ext = Lowered(SplitOutputName(job.subtitle_file).ext);
    choice.codec = ext == ".ass" || ext == ".ssa" ? "ass" : "subrip";
    return {};
  }
  if (job.subtitle_track == 0) return {};
  if (job.subtitle_track > static_cast<int>(facts.subtitles.size()))
    return "the input has no subtitle track " + std::to_string(job.subtitle_track) + " (it has " +
           std::to_string(facts.subtitles.size()) + ")";
  const TSubtitleFacts& sub = facts.subtitles[job.subtitle_track - 1];
  choice.chosen = true;
  choice.picture = sub.picture;
  choice.stream = sub.index;
  choice.position = job.subtitle_track - 1;
  choice.codec = sub.codec;
  return {};
}

// What the chosen subtitle's text is converted from; a track is read through
// for it, so only a subtitle that goes out is judged.
std::string SubtitleCharset(const TEncodeJob& job, const TSubtitleChoice& choice) {
  if (choice.external) return ConversionCharset(SubtitleFileCharset(job.subtitle_file));
  if (choice.picture || !TextOfAnyCharset(choice.codec)) return {};
  return ConversionCharset(SubtitleTrackCharset(job.input, choice.stream));
}

bool IsAss(const std::string& codec) {
  return codec == "ass" || codec == "ssa";
}

// Kept as a stream of its own: Matroska takes any subtitle, the MP4 family
// text as mov_text. Elsewhere it is burnt into the picture. Text goes out as
// UTF-8: text in another encoding is decoded from it and written anew.
bool KeepSubtitleSoft(const TSubtitleChoice& choice, const std::string& muxer,
                      const std::string& input, TInputSource& source) {
  std::string codec;
  if (muxer == "matroska") {
    if (choice.picture ||
        (choice.charset.empty() && (choice.codec == "subrip" || IsAss(choice.codec))))
      codec = "copy";
    else
      codec = IsAss(choice.codec) ? "ass" : "srt";
  } else if (IsMp4Family(muxer) && !choice.picture) {
    codec = "mov_text";
  } else {
    return false;
  }
  if (choice.external) {
    source.subtitle_map = {"-map", "1:0"};
  } else {
    source.subtitle_map = {"-map", "0:" + std::to_string(choice.stream)};
    if (!choice.charset.empty())
      source.options.insert(source.options.end(),
                            {"-sub_charenc:" + std::to_string(choice.stream), choice.charset});
    // An .ass track names the fonts the file brings along.
    if (muxer == "matroska" && IsAss(choice.codec))
      for (int font : FontAttachments(input))
        source.subtitle_map.insert(source.subtitle_map.end(),
                                   {"-map", "0:" + std::to_string(font)});
  }
  // Chosen to be seen: players show a default track at once.
  source.subtitle_map.insert(source.subtitle_map.end(),
                             {"-c:s", codec, "-disposition:s:0", "default"});
  return true;
}

void AddMetadataOptions(TEncodeJob& job, const TSourceFacts& facts) {
  // ffmpeg's own copy drops creation_time; asked for by name it is kept.
  job.options.push_back({"-map_metadata", "0", true});
  for (const char* key : kContainerKeys)
    job.options.push_back({"-metadata", std::string(key) + "=", true});
  if (!job.keep_location)
    for (const char* key : kLocationKeys)
      job.options.push_back({"-metadata", std::string(key) + "=", true});
  // ffmpeg would write an old rotation tag back as a rotation; the
  // picture is upright already.
  if (facts.rotation.tag_only) job.options.push_back({"-metadata:s:v:0", "rotate=", true});
}

}  // namespace

std::string ToneMapFilter(double peak_nits) {
  char peak[48] = "";
  if (peak_nits > 0) std::snprintf(peak, sizeof peak, ":peak=%.4g", peak_nits / kReferenceWhite);
  char text[320];
  std::snprintf(text, sizeof text,
                "zscale=t=linear:npl=%g,format=gbrpf32le,zscale=p=bt709,"
                "tonemap=tonemap=%s:desat=0%s,zscale=t=bt709:m=bt709:r=tv,format=yuv420p",
                kReferenceWhite, kToneMapMethod, peak);
  return text;
}

bool KeepsHdr(const TEncodeJob& job) {
  const std::string codec = LastValue(job.options, "-c:v");
  const bool hdr_codec = codec == "libx265" || codec == "hevc" || codec == "libaom-av1" ||
                         codec == "libsvtav1" || codec == "librav1e";
  return hdr_codec && LastValue(job.options, "-pix_fmt").find("10") != std::string::npos;
}

void CopyModificationTime(const std::string& path, int fd) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return;
  const struct timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
  futimens(fd, times);
}

double OutputSeconds(const TEncodeJob& job, const TSourceFacts& facts) {
  if (!facts.read) return facts.seconds;
  double end = -1;
  bool told = true;
  auto take = [&](double stream_end) {
    told = told && stream_end > 0;
    end = std::max(end, stream_end);
  };
  if (WantsVideo(job) && !job.no_video && facts.video_stream >= 0) take(facts.video_end);
  const size_t track = static_cast<size_t>(std::max(job.audio_track, 1));
  if (!job.no_audio && track <= facts.audio_ends.size()) take(facts.audio_ends[track - 1]);
  return told && end > 0 ? end : facts.seconds;
}

std::string MapFileStreams(TEncodeJob& job, TInputSource& source, const TSourceFacts& facts) {
  if (!facts.read) return {};  // ffmpeg chooses, and tells what it cannot read
  AddMetadataOptions(job, facts);
  const std::string muxer = OutputMuxer(job);
  const bool video = WantsVideo(job) && !job.no_video && facts.video_stream >= 0;

  TSubtitleChoice subtitle;
  if (std::string why = ChooseSubtitle(job, facts, subtitle); !why.empty()) return why;

  if (video) {
    const std::string stream = std::to_string(facts.video_stream);
    std::vector<std::string> filters;
    if (std::string turn = TagRotationFilter(facts.rotation); !turn.empty())
      filters.push_back(turn);
    if (facts.hdr && !KeepsHdr(job)) filters.push_back(ToneMapFilter(facts.peak_nits));
    bool overlay = false;
    if (subtitle.chosen) subtitle.charset = SubtitleCharset(job, subtitle);
    if (subtitle.chosen && !KeepSubtitleSoft(subtitle, muxer, job.input, source)) {
      if (subtitle.picture)
        overlay = true;
      else
        filters.push_back("subtitles=filename=" +
                          FilterGraphPath(subtitle.external ? job.subtitle_file : job.input) +
                          (subtitle.external ? "" : ":si=" + std::to_string(subtitle.position)) +
                          (subtitle.charset.empty() ? "" : ":charenc=" + subtitle.charset));
    }
    if (subtitle.external && !source.subtitle_map.empty()) {
      if (!subtitle.charset.empty()) source.extra_inputs = {"-sub_charenc", subtitle.charset};
      source.extra_inputs.insert(source.extra_inputs.end(), {"-i", "file:" + job.subtitle_file});
    }
    const std::string chain = filters.empty() ? "null" : Join(filters);
    if (overlay)
      source.video_map = {"-filter_complex",
                          "[0:" + stream + "]" + chain + "[fpbase];[fpbase][0:" +
                              std::to_string(subtitle.stream) + "]overlay[fpvideo]",
                          "-map", "[fpvideo]"};
    else if (!filters.empty())
      source.video_map = {"-filter_complex", "[0:" + stream + "]" + chain + "[fpvideo]", "-map",
                          "[fpvideo]"};
    else
      source.video_map = {"-map", "0:" + stream};
  } else {
    const bool audio_output = !WantsVideo(job) || job.no_video;
    if (audio_output && facts.cover_stream >= 0 && HoldsCovers(muxer)) {
      // A song's cover stays with it; -vn would refuse its map.
      std::erase_if(job.options, [](const TOption& o) { return o.name == "-vn"; });
      source.video_map = {"-map", "0:" + std::to_string(facts.cover_stream), "-c:v", "copy",
                          "-disposition:v:0", "attached_pic"};
    }
  }

  if (!job.no_audio && facts.audio_streams > 0) {
    const int track = std::max(job.audio_track, 1);
    if (track > facts.audio_streams)
      return "the input has no audio track " + std::to_string(track) + " (it has " +
             std::to_string(facts.audio_streams) + ")";
    // The one track is the one to play, whatever the source flagged.
    source.audio_map = {"-map", "0:a:" + std::to_string(track - 1), "-disposition:a:0", "+default"};
  } else if (job.audio_track > 1) {
    return "the input has no audio track " + std::to_string(job.audio_track);
  }
  return {};
}

}  // namespace encoder
