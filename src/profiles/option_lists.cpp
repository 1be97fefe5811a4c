#include "profiles/option_lists.h"

#include <algorithm>

namespace fp {

const char* const kQualityEntries[5] = {"Higher Quality", "High Quality", "Normal", "Low Quality",
                                        "Lower Quality"};

void TOptionList::Remove(const std::string& text) {
  for (int i = Count() - 1; i >= 0; --i) {
    if (entries[i] != text) continue;
    entries.erase(entries.begin() + i);
    if (selected == i)
      selected = -1;
    else if (selected > i)
      --selected;
  }
}

TOptionLists::TOptionLists() {
  for (const char* entry : kQualityEntries) {
    video.Append(entry);
    audio.Append(entry);
  }
  channel.Append("Mono");
  channel.Append("Stereo");
  channel.selected = 1;
}

}  // namespace fp
