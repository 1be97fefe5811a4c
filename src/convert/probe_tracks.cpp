#include "convert/probe_tracks.h"

#include <cstdlib>
#include <string>

#include "names/utf8.h"
#include "sources/frame_rate.h"

namespace fp {

namespace {

// The banner writes a file's own texts with this in place of ":".
constexpr std::string_view kRatio = "\xE2\x88\xB6";

std::string_view Trimmed(std::string_view text) {
  return names::Trimmed(text, " \r");
}

// The text up to the first of stops, trimmed.
std::string_view UpTo(std::string_view text, std::string_view stops) {
  return Trimmed(text.substr(0, text.find_first_of(stops)));
}

int Channels(std::string_view line) {
  if (line.find(", mono") != std::string_view::npos) return 1;
  if (line.find(", stereo") != std::string_view::npos) return 2;
  const size_t at = line.find(" channels");
  if (at == std::string_view::npos) return 0;
  const size_t start = line.rfind(' ', at - 1);
  return std::atoi(std::string(line.substr(start + 1, at - start - 1)).c_str());
}

// ", 29.97 fps (30000/1001)": the rate exactly, as -r takes it; ", 29.61 fps
// (variable)": an average only. A banner that gives the figure alone is
// taken at its word.
void ReadFrameRate(std::string_view line, Toriginalinfo& info) {
  const size_t fps = line.find(" fps");
  if (fps == std::string_view::npos || fps == 0) return;
  const size_t space = line.rfind(' ', fps - 1);
  const size_t start = space == std::string_view::npos ? 0 : space + 1;
  const std::string_view figure = line.substr(start, fps - start);
  const std::string_view rest = line.substr(fps + 4);
  if (rest.substr(0, 2) == " (") {
    const std::string_view exact = rest.substr(2, rest.find(')') - 2);
    if (exact == "variable") {
      info.variable_rate = true;
      info.frame_rate = std::string(figure);  // an average, as shown
      return;
    }
    if (std::string rate = CappedRate(exact, 0); !rate.empty()) {
      info.frame_rate = rate;
      return;
    }
  }
  info.frame_rate = RateFromFps(figure);
}

}  // namespace

void ReadProbeTracks(std::string_view banner, Toriginalinfo& info) {
  info.audio_tracks.clear();
  info.subtitles.clear();
  info.hdr = false;
  info.frame_rate.clear();
  info.variable_rate = false;
  bool video_seen = false;
  TFileTrack* last = nullptr;  // the track a title line names
  size_t start = 0;
  while (start < banner.size()) {
    size_t end = banner.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = banner.size();
    const std::string_view line = banner.substr(start, end - start);
    start = end + 1;
    const std::string_view trimmed = Trimmed(line);
    if (trimmed.substr(0, 5) == "title" && last) {
      const size_t ratio = trimmed.find(kRatio);
      if (ratio != std::string_view::npos)
        last->title = std::string(Trimmed(trimmed.substr(ratio + kRatio.size())));
      continue;
    }
    if (trimmed.substr(0, 10) != "Stream #0:") continue;
    last = nullptr;
    std::string_view rest = trimmed.substr(10);
    TFileTrack track;
    const size_t open = rest.find('(');
    const size_t colon = rest.find(": ");
    if (colon == std::string_view::npos) continue;
    if (open < colon) track.language = std::string(UpTo(rest.substr(open + 1), ")"));
    rest = rest.substr(colon + 2);
    if (rest.substr(0, 6) == "Audio:") {
      track.codec = std::string(UpTo(rest.substr(6), ","));
      track.channels = Channels(rest);
      info.audio_tracks.push_back(track);
      last = &info.audio_tracks.back();
    } else if (rest.substr(0, 9) == "Subtitle:") {
      track.codec = std::string(UpTo(Trimmed(rest.substr(9)), " ,"));
      track.picture = rest.find("(picture)") != std::string_view::npos;
      info.subtitles.push_back(track);
      last = &info.subtitles.back();
    } else if (rest.substr(0, 6) == "Video:" && !video_seen) {
      video_seen = true;
      info.hdr = rest.find("smpte2084") != std::string_view::npos ||
                 rest.find("arib-std-b67") != std::string_view::npos;
      ReadFrameRate(rest, info);
    }
  }
}

}  // namespace fp
