/*
 * Decides from stream facts read before decoding whether a combing search is worth running.
 * ChanceOfFields tries its tests in a fixed order, and each answer carries one log line built from
 * the facts, with Shape describing the picture. Missing facts lead to looking; only positive
 * evidence of progressive video leads to skipping.
 */
#include "field_chance.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace encoder {
namespace {

// Codecs that code whole pictures only, and whose sources (the web,
// screen captures, animations) were never woven from fields.
constexpr const char* kProgressiveOnly[] = {"vp8",  "vp9",  "av1",  "theora",    "vp6",
                                            "vp6f", "vp6a", "flv1", "h263",      "gif",
                                            "apng", "png",  "webp", "mpeg1video"};

// Rates match within 0.01 fps: 29.97 matches 30000/1001 (29.97003), but an exact 30 is 0.03 away
// and fails.
bool Near(TRate rate, double value) {
  return std::abs(rate.Value() - value) < 0.01;
}

// A stored size and frame rate that interlaced television and its tapes
// and discs use. 30 and 60 exactly are a phone's or a computer's rates.
bool FieldSystem(int width, int height, TRate rate) {
  const bool ntsc = Near(rate, 30000.0 / 1001), pal = Near(rate, 25);
  // Standard definition needs both the width limit and the rate: 720x480 at 29.97 is a field
  // system, 1280x480 is not.
  const bool sd = width <= 768;
  if (height == 480 || height == 486 || height == 512) return sd && ntsc;
  if (height == 576 || height == 608) return sd && pal;
  // High definition takes widths 1280 to 1920 at either rate, so 1440x1080 at 25 counts but
  // 1920x1080 at 30 does not.
  if (height == 1080 || height == 1088) return width >= 1280 && width <= 1920 && (ntsc || pal);
  return false;
}

std::string Shape(const TSourceFacts& f) {
  char text[96];
  std::snprintf(text, sizeof text, "%s %dx%d at %.5g fps", f.video_codec.c_str(), f.width, f.height,
                f.frame_rate.Value());
  return text;
}

}  // namespace

bool FlaggedInterlaced(const TSourceFacts& f) {
  switch (f.field_order) {
    case AV_FIELD_TT:
    case AV_FIELD_BB:
    case AV_FIELD_TB:
    case AV_FIELD_BT:
      return true;
    default:
      return false;
  }
}

TFieldChance ChanceOfFields(const TSourceFacts& f) {
  const std::string look = "Looking for fields: ", skip = "Not looking for fields: ";
  if (!f.read || f.video_stream < 0 || f.video_codec.empty())
    return {true, look + "the picture's stream could not be read beforehand"};
  // The flag is checked before the codec list, so a flagged vp9 is still looked at.
  if (FlaggedInterlaced(f)) return {true, look + "the picture is flagged interlaced"};
  if (std::find(std::begin(kProgressiveOnly), std::end(kProgressiveOnly), f.video_codec) !=
      std::end(kProgressiveOnly))
    return {false, skip + f.video_codec + " codes whole pictures only"};
  if (f.rotation.clockwise != 0 || f.rotation.mirrored)
    return {false, skip + "a picture turned for showing is a phone's or a camera's, progressive"};
  if (f.variable_rate)
    return {false, skip + "a picture at a varying rate is a phone's or a screen's, progressive"};
  // Only reached after the codec, rotation and rate checks, so an unknown size never overrides a
  // progressive-only codec.
  if (f.width <= 0 || f.height <= 0 || !f.frame_rate.Known())
    return {true, look + "the picture's size or rate is not told"};
  if (!FieldSystem(f.width, f.height, f.frame_rate))
    return {false, skip + Shape(f) + " is no size and rate that fields come in"};
  return {true, look + Shape(f) + " can carry fields"};
}

}  // namespace encoder
