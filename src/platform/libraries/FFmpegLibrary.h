/*
 * Builds a table of pointers to FFmpeg functions from a single list of names. The list is expanded
 * twice: in the struct to declare one typed pointer for each name, and in the loader to look each
 * one up. Callers reach the functions through ffmpeg(), and should test loaded before using a
 * pointer.
 */
#pragma once
// FFmpeg's format, codec, scaling and utility libraries, opened on first use (see LibraryLoader_p.h).

#include "platform/libraries/LibraryLoader_p.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
#include <libswscale/swscale.h>
}

// A name added here gets both its member and its lookup, but one of the headers above must declare
// it, since the pointer's type is taken from that declaration.
#define TP_FFMPEG_FUNCTIONS(X)                                                                                   \
    X(av_d2q) X(av_dict_free) X(av_dict_set) X(av_find_best_stream) X(av_frame_alloc) X(av_frame_free)          \
    X(av_frame_get_buffer) X(av_frame_make_writable) X(av_frame_unref) X(av_get_packed_sample_fmt)              \
    X(av_interleaved_write_frame) X(av_log_set_level) X(av_opt_set_double) X(av_packet_alloc) X(av_packet_free) \
    X(av_packet_rescale_ts) X(av_packet_unref) X(av_read_frame) X(av_rescale_q) X(av_rescale_q_rnd)            \
    X(av_sample_fmt_is_planar) X(av_strerror) X(av_write_trailer) X(avcodec_alloc_context3)                     \
    X(avcodec_find_best_pix_fmt_of_list) X(avcodec_find_encoder) X(avcodec_flush_buffers) X(avcodec_free_context) \
    X(avcodec_open2) X(avcodec_parameters_from_context) X(avcodec_parameters_to_context) X(avcodec_receive_frame) \
    X(avcodec_receive_packet) X(avcodec_send_frame) X(avcodec_send_packet) X(avformat_alloc_output_context2)    \
    X(avformat_close_input) X(avformat_find_stream_info) X(avformat_free_context) X(avformat_new_stream)        \
    X(avformat_open_input) X(avformat_seek_file) X(avformat_write_header) X(avio_closep) X(avio_open)           \
    X(sws_freeContext) X(sws_getCachedContext) X(sws_scale)

namespace tp {

// If a later library fails to open, functions found in the earlier ones are still filled in, so a
// non-null pointer does not mean that loaded is true.
struct FFmpegLibrary {
    TP_FFMPEG_FUNCTIONS(TP_LIBRARY_FUNCTION)
    bool loaded = false;
    QString error;  // why it is not loaded
};

// Opened by the first call, from any thread; every call answers the same table.
const FFmpegLibrary& ffmpeg();

}  // namespace tp
