// The audio tracks and subtitles a file row offers in the track lists, and
// the subtitle files that lie beside a video under its name.
#pragma once

#include <string>
#include <vector>

#include "sources/dvd_titles.h"
#include "sources/toriginalinfo.h"

namespace fp {

// A track as the lists show it: its title, else its language, codec and
// channels ("English AAC stereo", "Commentary (French)", "clip.srt").
std::string TrackName(const TFileTrack& track, int number);

// The lists of a file row and its choices ("No Subtitle" first).
TTrackLists FileTrackLists(const Toriginalinfo& info);

// "name.srt", "name.ass" or "name.ssa" beside the video "name.ext", in any
// letter case of the extension, sorted.
std::vector<std::string> SubtitleFilesBeside(const std::string& video_path);

// Adds the subtitle files beside the row's file to its subtitles.
void AddSubtitleFiles(Toriginalinfo& info);

}  // namespace fp
