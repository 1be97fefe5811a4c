// A file row's job for a profile, prepared as the program prepares it in
// file mode: the encoder's probe of the clip, the profile's catalogue block,
// its default choices, then any choice the test makes in the lists.
#pragma once

#include <string>

#include "convert/intputrec.h"
#include "sources/toriginalinfo.h"

namespace fp::e2e {

// Choices a test makes over the profile's defaults: a size entry by its
// text ("PAL", "1280x720(720p)"), a quality list position; empty or -1
// keeps the default.
struct TJobChoices {
  std::string size;
  int video = -1;
  int audio = -1;
};

// What the file list learns of the clip: the encoder's probe, as a row gets it.
Toriginalinfo ProbedSource(const std::string& path);

// The job of a file row after the profile was applied for the first time in
// file mode: its catalogue block, then its stored choices (none: the
// defaults), then the test's choices.
intputrec FileJob(int profile, const TJobChoices& choices, const Toriginalinfo& source,
                  const std::string& output, char decimal_point = '.');

}  // namespace fp::e2e
