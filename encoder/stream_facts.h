// What the probe banner and a conversion read of one stream: how it is to be
// turned upright, whether its picture is HDR, its language and title.
#pragma once

#include <string>

#include "libav.h"
#include "names/escape.h"

namespace encoder {

// How a picture is turned to be seen upright, as ffmpeg turns it.
struct TRotation {
  int clockwise = 0;      // 0, 90, 180 or 270
  bool mirrored = false;  // the display matrix also flips it
  bool tag_only = false;  // an older file's "rotate" tag, which ffmpeg ignores
};

TRotation RotationOf(const TLibav& av, const AVStream* st);

// True for 90 and 270: the upright picture is as wide as the stored one is tall.
bool SwapsSides(const TRotation& rotation);

// The filters that turn a picture by a rotation tag; "" for none.
std::string TagRotationFilter(const TRotation& rotation);

// PQ (HDR10) or HLG.
bool IsHdrTransfer(int transfer);

// The brightest light the stream's metadata promises, in nits: its content
// light level, else its mastering display's peak; 0 when it says none.
double PeakNits(const AVStream* st);

// A metadata value, or "".
std::string MetadataValue(const TLibav& av, const AVDictionary* dict, const char* key);

// A text from the file for a banner line: one line, and no ":" that the
// program's parsers could take for one of their keys ("Video:", "bitrate:").
using names::BannerSafe;

// True for subtitles made of pictures (DVD, Blu-ray, DVB) rather than text.
bool IsPictureSubtitle(const TLibav& av, const AVStream* st);

}  // namespace encoder
