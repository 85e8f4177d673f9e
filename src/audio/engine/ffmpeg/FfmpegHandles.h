#pragma once
#include "audio/engine/ffmpeg/FfmpegLibrary.h"

#include <memory>
#include <stdexcept>
#include <string>

// Move-only owners of the FFmpeg objects the inputs use, and the error type a
// failed FFmpeg call becomes.
namespace audio::ffmpeg {

struct FormatContextCloser {
    void operator()(AVFormatContext* c) const { fflib::avformat_close_input(&c); }
};
struct CodecContextFreer {
    void operator()(AVCodecContext* c) const { fflib::avcodec_free_context(&c); }
};
struct FrameFreer {
    void operator()(AVFrame* f) const { fflib::av_frame_free(&f); }
};
struct PacketFreer {
    void operator()(AVPacket* p) const { fflib::av_packet_free(&p); }
};
struct SwrFreer {
    void operator()(SwrContext* s) const { fflib::swr_free(&s); }
};
struct ParserCloser {
    void operator()(AVCodecParserContext* p) const { fflib::av_parser_close(p); }
};
// A custom AVIOContext owns its buffer separately from the context.
struct AvioFreer {
    void operator()(AVIOContext* c) const
    {
        if (c)
            fflib::av_freep(&c->buffer);
        fflib::avio_context_free(&c);
    }
};

using FormatContextPtr = std::unique_ptr<AVFormatContext, FormatContextCloser>;
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextFreer>;
using FramePtr = std::unique_ptr<AVFrame, FrameFreer>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFreer>;
using SwrPtr = std::unique_ptr<SwrContext, SwrFreer>;
using ParserPtr = std::unique_ptr<AVCodecParserContext, ParserCloser>;
using AvioPtr = std::unique_ptr<AVIOContext, AvioFreer>;

class FfmpegError : public std::runtime_error {
public:
    FfmpegError(const char* call, int code);
    int Code() const { return code_; }

private:
    int code_;
};

std::string ErrorText(int code);

// Loads FFmpeg if it is not yet loaded and silences its own messages (not
// the product's business); false when the libraries are missing.
[[nodiscard]] bool LoadFfmpeg();

} // namespace audio::ffmpeg
