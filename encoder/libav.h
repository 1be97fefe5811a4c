// libavformat and friends, loaded when a probe needs them. Linked in, their
// hundred-odd dependent libraries would add ~25 ms to the start of every
// conversion, which never uses them.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/mastering_display_metadata.h>
#include <libavutil/pixdesc.h>
}

#include <string>

namespace encoder {

#define ENCODER_LIBAV_FUNCTIONS(X)          \
  X(avutil, av_log_set_level)               \
  X(avutil, av_strerror)                    \
  X(avutil, av_rescale)                     \
  X(avutil, av_get_pix_fmt_name)            \
  X(avutil, av_dict_get)                    \
  X(avutil, av_display_rotation_get)        \
  X(avutil, av_color_transfer_name)         \
  X(avutil, av_color_primaries_name)        \
  X(avutil, av_color_space_name)            \
  X(avutil, av_color_range_name)            \
  X(avutil, av_malloc)                      \
  X(avutil, av_freep)                       \
  X(avutil, av_pix_fmt_desc_get)            \
  X(avutil, av_frame_alloc)                 \
  X(avutil, av_frame_free)                  \
  X(avutil, av_frame_unref)                 \
  X(avcodec, avcodec_get_name)              \
  X(avcodec, avcodec_descriptor_get)        \
  X(avcodec, av_packet_alloc)               \
  X(avcodec, av_packet_free)                \
  X(avcodec, av_packet_unref)               \
  X(avcodec, avcodec_find_decoder)          \
  X(avcodec, avcodec_alloc_context3)        \
  X(avcodec, avcodec_free_context)          \
  X(avcodec, avcodec_parameters_to_context) \
  X(avcodec, avcodec_open2)                 \
  X(avcodec, avcodec_send_packet)           \
  X(avcodec, avcodec_receive_frame)         \
  X(avcodec, avcodec_flush_buffers)         \
  X(avformat, avformat_alloc_context)       \
  X(avformat, avformat_open_input)          \
  X(avformat, avformat_find_stream_info)    \
  X(avformat, avformat_close_input)         \
  X(avformat, av_read_frame)                \
  X(avformat, av_seek_frame)                \
  X(avformat, avio_size)                    \
  X(avformat, avio_alloc_context)           \
  X(avformat, avio_context_free)            \
  X(avformat, av_find_input_format)         \
  X(avformat, av_guess_format)

struct TLibav {
#define ENCODER_LIBAV_POINTER(lib, name) decltype(&::name) name;
  ENCODER_LIBAV_FUNCTIONS(ENCODER_LIBAV_POINTER)
#undef ENCODER_LIBAV_POINTER
};

// Loads the libraries of the versions we were built against, once. Returns
// nullptr and sets error when one is missing.
const TLibav* LoadLibav(std::string& error);

}  // namespace encoder
