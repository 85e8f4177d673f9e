#pragma once
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

#include <memory>
#include <stdexcept>
#include <string>

// Move-only owners of the FFmpeg objects the inputs use, and the error type a
// failed FFmpeg call becomes.
namespace audio::ffmpeg {

struct FormatContextCloser {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct CodecContextFreer {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFreer {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFreer {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwrFreer {
    void operator()(SwrContext* s) const { swr_free(&s); }
};
struct ParserCloser {
    void operator()(AVCodecParserContext* p) const { av_parser_close(p); }
};
// A custom AVIOContext owns its buffer separately from the context.
struct AvioFreer {
    void operator()(AVIOContext* c) const
    {
        if (c)
            av_freep(&c->buffer);
        avio_context_free(&c);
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

// FFmpeg's own messages are not the product's business; silenced once.
void SilenceLogs();

} // namespace audio::ffmpeg
