// make bench: the preview playing a clip against mpv playing it to no output.
#pragma once

namespace fp::bench {

// The CPU of a 5 s preview against mpv's drawing the same pictures at the
// pane's size on its own (median ratio of pairs, at most 1.0), with frames
// shown / frames due (at least 0.95) and CPU / wall (at most 0.6); prints
// the ratio to mpv decoding to no output as well.
bool ComparePreviewPlay();

}  // namespace fp::bench
