// FFmpeg's libraries, loaded into the process the first time a decoder or a
// probe asks for them. Linked into the program they cost every start the
// loading and relocating of some eighty libraries they bring in (encoders,
// network protocols, subtitle renderers), resident for the whole run, when
// most starts play nothing before the window is idle.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
}

#include "music/error.h"

namespace vozo::ffmpeg {

// The functions the decoders and probes call, each under its own name.
#define VOZO_FFMPEG_FUNCTIONS(X)                                                                          \
  X(avutil, av_channel_layout_channel_from_index)                                                        \
  X(avutil, av_channel_layout_copy)                                                                       \
  X(avutil, av_channel_layout_default)                                                                    \
  X(avutil, av_channel_layout_from_mask)                                                                  \
  X(avutil, av_channel_layout_uninit)                                                                     \
  X(avutil, av_dict_free)                                                                                 \
  X(avutil, av_dict_set)                                                                                  \
  X(avutil, av_frame_alloc)                                                                               \
  X(avutil, av_frame_free)                                                                                \
  X(avutil, av_frame_unref)                                                                               \
  X(avutil, av_free)                                                                                      \
  X(avutil, av_freep)                                                                                     \
  X(avutil, av_get_packed_sample_fmt)                                                                     \
  X(avutil, av_log_set_level)                                                                             \
  X(avutil, av_malloc)                                                                                    \
  X(avutil, av_rescale)                                                                                   \
  X(avutil, av_rescale_q)                                                                                 \
  X(avutil, av_rescale_q_rnd)                                                                             \
  X(avutil, av_sample_fmt_is_planar)                                                                      \
  X(avutil, av_strerror)                                                                                  \
  X(avcodec, av_new_packet)                                                                               \
  X(avcodec, av_packet_alloc)                                                                             \
  X(avcodec, av_packet_free)                                                                              \
  X(avcodec, av_packet_unref)                                                                             \
  X(avcodec, avcodec_alloc_context3)                                                                      \
  X(avcodec, avcodec_find_decoder)                                                                        \
  X(avcodec, avcodec_flush_buffers)                                                                       \
  X(avcodec, avcodec_free_context)                                                                        \
  X(avcodec, avcodec_get_name)                                                                            \
  X(avcodec, avcodec_open2)                                                                               \
  X(avcodec, avcodec_parameters_to_context)                                                               \
  X(avcodec, avcodec_receive_frame)                                                                       \
  X(avcodec, avcodec_send_packet)                                                                         \
  X(avformat, av_find_input_format)                                                                       \
  X(avformat, av_read_frame)                                                                              \
  X(avformat, av_seek_frame)                                                                              \
  X(avformat, avformat_alloc_context)                                                                     \
  X(avformat, avformat_close_input)                                                                       \
  X(avformat, avformat_flush)                                                                             \
  X(avformat, avformat_open_input)                                                                        \
  X(avformat, avio_alloc_context)                                                                         \
  X(avformat, avio_context_free)                                                                          \
  X(avformat, avio_seek)

struct functions {
#define VOZO_FFMPEG_SLOT(lib, name) decltype(&::name) name = nullptr;
  VOZO_FFMPEG_FUNCTIONS(VOZO_FFMPEG_SLOT)
#undef VOZO_FFMPEG_SLOT
};

// Loads the libraries on the first call, from any thread; later calls give
// the first one's outcome. An error when a library or one of the functions
// is missing: callers that open a decoder or a file report it as theirs.
Error Load();

// The loaded functions. Loads them when no call to Load() has yet, and ends
// the process when they cannot be had: whoever got an FFmpeg object to work
// on had them already.
const functions& fn();

// Whether the libraries are in the process yet (nothing loads them).
bool Loaded();

}  // namespace vozo::ffmpeg
