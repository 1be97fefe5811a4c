// make bench: whether a conversion keeps time, beside the peer: the pictures
// of a 60 fps clip counted, and its sound's offset from its picture at a
// flash and a beep near the start and near the end.
#pragma once

namespace fp::bench {

// Prints one line; false when ours loses a picture or its sound strays by
// more than one picture.
bool CompareSync();

}  // namespace fp::bench
