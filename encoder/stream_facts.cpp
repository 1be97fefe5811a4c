#include "stream_facts.h"

#include <cmath>
#include <cstdlib>

namespace encoder {

TRotation RotationOf(const TLibav& av, const AVStream* st) {
  TRotation rotation;
  const int32_t* matrix = nullptr;
  for (int i = 0; i < st->nb_side_data; ++i)
    if (st->side_data[i].type == AV_PKT_DATA_DISPLAYMATRIX &&
        st->side_data[i].size >= static_cast<int>(9 * sizeof(int32_t)))
      matrix = reinterpret_cast<const int32_t*>(st->side_data[i].data);
  double theta = 0;
  if (matrix) {
    // As ffmpeg reads it when it turns the picture: clockwise degrees.
    theta = -std::round(av.av_display_rotation_get(matrix));
    rotation.mirrored = static_cast<double>(matrix[0]) * matrix[4] -
                            static_cast<double>(matrix[1]) * matrix[3] <
                        0;
  } else {
    const std::string tag = MetadataValue(av, st->metadata, "rotate");
    if (tag.empty()) return rotation;
    char* end = nullptr;
    theta = std::strtod(tag.c_str(), &end);
    if (end == tag.c_str() || !std::isfinite(theta)) return rotation;
    rotation.tag_only = true;
  }
  if (std::isnan(theta)) return rotation;
  theta -= 360 * std::floor(theta / 360 + 0.9 / 360);
  for (int quarter : {90, 180, 270})
    if (std::fabs(theta - quarter) < 1.0) rotation.clockwise = quarter;
  return rotation;
}

bool SwapsSides(const TRotation& rotation) {
  return rotation.clockwise == 90 || rotation.clockwise == 270;
}

std::string TagRotationFilter(const TRotation& rotation) {
  if (!rotation.tag_only) return {};
  switch (rotation.clockwise) {
    case 90:
      return "transpose=clock";
    case 180:
      return "hflip,vflip";
    case 270:
      return "transpose=cclock";
    default:
      return {};
  }
}

bool IsHdrTransfer(int transfer) {
  return transfer == AVCOL_TRC_SMPTE2084 || transfer == AVCOL_TRC_ARIB_STD_B67;
}

double PeakNits(const AVStream* st) {
  double light_level = 0, mastering = 0;
  for (int i = 0; i < st->nb_side_data; ++i) {
    const AVPacketSideData& data = st->side_data[i];
    if (data.type == AV_PKT_DATA_CONTENT_LIGHT_LEVEL &&
        data.size >= static_cast<int>(sizeof(AVContentLightMetadata))) {
      light_level = reinterpret_cast<const AVContentLightMetadata*>(data.data)->MaxCLL;
    } else if (data.type == AV_PKT_DATA_MASTERING_DISPLAY_METADATA &&
               data.size >= static_cast<int>(sizeof(AVMasteringDisplayMetadata))) {
      const auto* display = reinterpret_cast<const AVMasteringDisplayMetadata*>(data.data);
      if (display->has_luminance && display->max_luminance.den != 0)
        mastering = av_q2d(display->max_luminance);
    }
  }
  return light_level > 0 ? light_level : mastering;
}

std::string MetadataValue(const TLibav& av, const AVDictionary* dict, const char* key) {
  const AVDictionaryEntry* entry = av.av_dict_get(dict, key, nullptr, 0);
  return entry && entry->value ? entry->value : "";
}

bool IsPictureSubtitle(const TLibav& av, const AVStream* st) {
  const AVCodecDescriptor* descriptor = av.avcodec_descriptor_get(st->codecpar->codec_id);
  return descriptor && (descriptor->props & AV_CODEC_PROP_BITMAP_SUB);
}

}  // namespace encoder
