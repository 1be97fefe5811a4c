// The preview playing a clip for a while, and mpv playing it to no output.
#pragma once

namespace probe {

// Prints "frames shown, frames due, CPU seconds, wall seconds".
int PreviewPlay(const char* clip, double seconds);
// Prints "CPU seconds, wall seconds".
int NullPlay(const char* clip, double seconds);

}  // namespace probe
