#pragma once
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

#include <utility>

// FFmpeg is loaded when the first song or stream needs it, not when the
// program starts: its libraries pull in about a hundred others, which would
// make every start several times slower. The inputs call FFmpeg through the
// functions of namespace fflib, which have the names and signatures of the
// real ones.

#define KIVORA_FFMPEG_FUNCTIONS(X) \
    X(av_channel_layout_check) X(av_channel_layout_compare) X(av_channel_layout_copy) \
    X(av_channel_layout_default) X(av_channel_layout_uninit) X(av_dict_free) X(av_dict_get) X(av_dict_set) \
    X(av_find_best_stream) X(av_frame_alloc) X(av_frame_free) X(av_frame_unref) X(av_free) X(av_freep) \
    X(av_get_bytes_per_sample) X(av_log_set_level) X(av_malloc) X(av_opt_get) X(av_packet_alloc) \
    X(av_packet_free) X(av_packet_unref) X(av_parser_close) X(av_probe_input_format2) X(av_parser_init) X(av_parser_parse2) \
    X(av_read_frame) X(av_read_pause) X(av_read_play) X(av_rescale_q) X(av_seek_frame) X(av_strerror) \
    X(avcodec_alloc_context3) X(avcodec_find_decoder) X(avcodec_flush_buffers) X(avcodec_free_context) \
    X(avcodec_open2) X(avcodec_parameters_to_context) X(avcodec_receive_frame) X(avcodec_send_packet) \
    X(avformat_alloc_context) X(avformat_close_input) X(avformat_find_stream_info) X(avformat_open_input) \
    X(avio_alloc_context) X(avio_closep) X(avio_context_free) X(avio_open2) X(avio_read) X(avio_seek) X(avio_size) X(avio_find_protocol_name) X(swr_alloc_set_opts2) \
    X(swr_convert) X(swr_free) X(swr_get_out_samples) X(swr_init)

namespace fflib {

struct Functions {
#define KIVORA_FFMPEG_SLOT(name) decltype(&::name) name = nullptr;
    KIVORA_FFMPEG_FUNCTIONS(KIVORA_FFMPEG_SLOT)
#undef KIVORA_FFMPEG_SLOT
};

// Loads the libraries once (thread-safe); false when they or one of the
// functions are missing, and then stays false.
bool Load();
// The loaded functions; only after Load() returned true.
const Functions& Get();

#define KIVORA_FFMPEG_FORWARD(name)                                  \
    template <typename... Args>                                      \
    inline decltype(auto) name(Args&&... args)                       \
    {                                                                \
        return Get().name(std::forward<Args>(args)...);              \
    }
KIVORA_FFMPEG_FUNCTIONS(KIVORA_FFMPEG_FORWARD)
#undef KIVORA_FFMPEG_FORWARD

} // namespace fflib
