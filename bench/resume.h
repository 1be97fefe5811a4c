// make bench: a long job killed part way and run again, beside the same job
// run once: the second run's time as a share of the whole one's, and the
// SSIM of both outputs against the source.
#pragma once

#include <string>

namespace fp::bench {

// The 40 s 640x360 test card with sound it converts, made once in dir.
std::string ResumeClip(const std::string& dir);

// Prints one line; false when the resumed run takes more than 0.45 of an
// uninterrupted one, or its output is worse than one run's.
bool CompareResume();

}  // namespace fp::bench
