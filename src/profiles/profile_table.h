// The numbered output profiles: display names, extensions and classes. One
// table serves the program and the picker's bitmap generator.
#pragma once

#include <string>
#include <string_view>

namespace fp {

constexpr int kFirstProfile = 1;
// The profiles the program first had; a catalogue of an earlier version
// holds these blocks and no more.
constexpr int kLastClassicProfile = 131;
// Today's formats (H.265, AV1, VP9, Opus, FLAC) follow after the filler 132,
// which stays the blank foot of the MKV sub-panel; MP4 H.264 came later and
// takes the number after the formats page's filler 142.
constexpr int kFirstFormatsProfile = 133;
constexpr int kLastFormatsProfile = 143;
// The formats' first edition ended here; a catalogue of that version holds
// these blocks and no more.
constexpr int kLastFirstFormatsProfile = 141;
// Today's devices and sites: Android phones, then uploads to the web. Like
// the classic device profiles, their rates come from the catalogue.
constexpr int kFirstTodayDeviceProfile = 144;
constexpr int kLastProfile = 150;

// The display name of profile n (UTF-8), or null for a filler or a number
// outside 1..kLastProfile.
const char* ProfileDisplayName(int n);

// The output extension in a display name: after the first "*", without the
// closing bracket. "AVI-DivX Movie(*.avi)" gives ".avi".
std::string ProfileExtension(std::string_view display_name);

// Disc profiles: Video CD, Super Video CD, DVD. Their rules come first.
inline bool IsDiscProfile(int n) {
  return n == 112 || n == 113 || n == 114;
}
// The video bitrate comes from the catalogue's rate slots.
inline bool IsCatalogueRateProfile(int n) {
  return (n >= 15 && n <= 101) || (n >= kFirstTodayDeviceProfile && n <= kLastProfile);
}
// The video bitrate is estimated from the frame height and the quality.
inline bool IsEstimatedRateProfile(int n) {
  return !IsCatalogueRateProfile(n);
}
// Today's formats: estimated-rate profiles that offer the five qualities and
// the source's own size, never the source's own bitrates.
inline bool IsFormatsProfile(int n) {
  return n >= kFirstFormatsProfile && n <= kLastFormatsProfile;
}

}  // namespace fp
