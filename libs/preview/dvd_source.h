// DVD source addresses for mpv: the "vts" protocol over vts::TTitleStream,
// and the choice of the address's audio stream (its sub-pictures mpv is
// never given: see sub_pictures.h).
#pragma once

#include <cstdint>
#include <string>

#include "vts/vts.h"

struct mpv_handle;

namespace preview {

struct TDvdSource {
  vts::TAddress address;
  int64_t probe_bytes = 0;  // how far mpv must probe to meet the chosen audio
  std::string error;        // why the sectors cannot be read
};

// Reads the address and looks for its streams.
TDvdSource OpenDvdSource(const std::string& text);

// Lets mpv open "vts://" addresses; call before mpv_initialize.
void AddVtsProtocol(mpv_handle* mpv);

// Selects the address's audio among the tracks found so far; true once it
// is selected (streams may show up while playing).
bool ChooseDvdTracks(mpv_handle* mpv, const vts::TAddress& address);

}  // namespace preview
