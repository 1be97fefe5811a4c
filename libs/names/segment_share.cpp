/*
 * Reads the two environment settings: the segment length, used only when its whole text is a
 * number of at least 0.5, and the segment-sharing switch.
 */
#include "names/segment_share.h"

#include <cstdlib>
#include <cstring>

namespace names {

double SegmentSeconds() {
  if (const char* text = std::getenv("FRAMEPRESS_SEGMENT_SECONDS"); text && *text) {
    char* end = nullptr;
    const double seconds = std::strtod(text, &end);
    if (*end == '\0' && seconds >= 0.5) return seconds;
  }
  return kSegmentSeconds;
}

bool SharedSegments() {
  const char* text = std::getenv(kSharedSegmentsVariable);
  return text && *text && std::strcmp(text, "0") != 0;
}

}  // namespace names
