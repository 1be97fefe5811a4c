// Whether a file's pictures can hold fields at all, told from what its
// streams say before a picture is decoded. Looking for combing costs a
// decode of hundreds of pictures; it is spent only where fields can be:
// a picture flagged interlaced, or one whose codec can carry fields at a
// size and rate that television sends them in (480 lines at 29.97, 576 at
// 25, 1080 at 25 or 29.97). A progressive-only codec, a phone's turned or
// variable-rate recording, or any other size and rate holds none.
#pragma once

#include <string>

#include "probe.h"

namespace encoder {

struct TFieldChance {
  bool look = true;  // fields can be there: look for them
  std::string why;   // one line for the job's log
};

TFieldChance ChanceOfFields(const TSourceFacts& facts);

// The decoder's flags say the pictures are fields woven together.
bool FlaggedInterlaced(const TSourceFacts& facts);

}  // namespace encoder
