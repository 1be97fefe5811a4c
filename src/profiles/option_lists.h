// The four option lists of a profile, as data: the window shows them in its
// drop-down lists and reads the user's choices back into them.
#pragma once

#include <string>
#include <vector>

namespace fp {

inline constexpr const char* kOriginalSize = "The original width and height";
inline constexpr const char* kOriginalVideo = "The Original Video Quliay";
inline constexpr const char* kOriginalAudio = "The Original Audio Quliay";
inline constexpr const char* kNoVideo = "No Video";

struct TOptionList {
  std::vector<std::string> entries;
  int selected = -1;  // a position, or -1 for none
  bool enabled = true;

  int Count() const { return static_cast<int>(entries.size()); }
  bool Contains(int position) const { return position >= 0 && position < Count(); }
  bool SelectedIsLast() const { return selected >= 0 && selected == Count() - 1; }
  std::string SelectedText() const { return Contains(selected) ? entries[selected] : ""; }
  bool LastIs(const std::string& text) const { return !entries.empty() && entries.back() == text; }
  void Append(const std::string& text) { entries.push_back(text); }
  void Clear() {
    entries.clear();
    selected = -1;
  }
  // Removes every entry of that text; the selection stays on its entry or goes.
  void Remove(const std::string& text);
};

struct TOptionLists {
  TOptionLists();
  TOptionList size;     // cb_size
  TOptionList video;    // cb_videobitrate
  TOptionList audio;    // cb_audiobitrate
  TOptionList channel;  // cb_channel
};

// The quality lists' own entries, position 0 first.
extern const char* const kQualityEntries[5];

}  // namespace fp
