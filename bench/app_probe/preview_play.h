// The preview playing a clip for a while, and mpv playing it to no output.
#pragma once

namespace probe {

// Prints "frames shown, frames due, CPU seconds, wall seconds".
int PreviewPlay(const char* clip, double seconds);
// mpv playing CLIP to no output; prints "CPU seconds, wall seconds", counted
// from mpv's making, as PreviewPlay counts them.
int NullPlay(const char* clip, double seconds);
// mpv drawing CLIP's pictures at the preview pane's size with its software
// renderer, on its own, as a player would; prints "frames drawn, CPU seconds,
// wall seconds".
int SoftwarePlay(const char* clip, double seconds);

}  // namespace probe
