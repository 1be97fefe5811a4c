// make bench: the preview playing a clip against mpv playing it to no output.
#pragma once

namespace fp::bench {

// Prints frames shown / frames due and CPU / wall time of a 5 s preview,
// beside mpv's own CPU / wall; false when under 0.95 or over 0.6.
bool ComparePreviewPlay();

}  // namespace fp::bench
