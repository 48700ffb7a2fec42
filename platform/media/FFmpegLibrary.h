#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/display.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include <string>
#include <vector>

// The functions of FFmpeg's libraries that the media classes call, loaded
// with dlopen on first use: a program pays for loading FFmpeg (and the long
// list of libraries it brings) only once it decodes a video or a sound, and
// a machine without FFmpeg loses those features only, with a clear error.
// The headers give the declarations, so every pointer has the exact type of
// the function it stands for.
struct FFmpegLibrary {
#define ORBENTA_FFMPEG_FUNCTIONS(X)                                                                                    \
  X(avformat_alloc_context)                                                                                            \
  X(avformat_open_input) X(avformat_find_stream_info) X(avformat_close_input) X(av_find_best_stream)                   \
      X(av_stream_get_side_data) X(av_seek_frame) X(av_read_frame) X(avcodec_alloc_context3) X(avcodec_free_context)   \
          X(avcodec_parameters_to_context) X(avcodec_open2) X(avcodec_send_packet) X(avcodec_receive_frame)            \
              X(av_packet_alloc) X(av_packet_free) X(av_packet_unref) X(av_frame_alloc) X(av_frame_free)               \
                  X(av_frame_unref) X(av_frame_move_ref) X(av_dict_set) X(av_dict_get) X(av_dict_free)                 \
                      X(av_display_rotation_get) X(av_log_set_level) X(sws_getContext) X(sws_freeContext) X(sws_scale) \
                          X(av_display_rotation_set) X(av_freep) X(av_interleaved_write_frame) X(av_packet_rescale_ts) \
                              X(av_rescale_q) X(av_strdup) X(av_stream_new_side_data) X(av_write_trailer)              \
                                  X(avcodec_parameters_copy) X(avformat_alloc_output_context2)                         \
                                      X(avformat_free_context) X(avformat_new_stream) X(avformat_query_codec)          \
                                          X(avformat_write_header) X(avio_closep) X(avio_open2)
#define ORBENTA_FFMPEG_MEMBER(name) decltype(&::name) name = nullptr;
  ORBENTA_FFMPEG_FUNCTIONS(ORBENTA_FFMPEG_MEMBER)
#undef ORBENTA_FFMPEG_MEMBER

  // The loaded functions (the first call loads them, once per process; any
  // thread). Nothing when a library or one of its functions is missing; then
  // *error (when given) names what is missing, and the same answer comes on
  // every later call.
  static const FFmpegLibrary* load(std::string* error = nullptr);

  // The file names of the libraries, in loading order (the sonames of the
  // FFmpeg the program was built against).
  static std::vector<std::string> defaultLibraryNames();
  // Tests: load from these file names from now on (empty: the default ones);
  // forgets what was loaded, so the next load() tries again.
  static void setLibraryNamesForTesting(std::vector<std::string> names);
};
