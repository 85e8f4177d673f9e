#pragma once
#include "audio/engine/ffmpeg/FfmpegHandles.h"

#include <cstdint>

namespace base { class Stream; }

namespace audio::ffmpeg {

// Lets FFmpeg read one of our streams: an AVIOContext whose byte 0 is the
// stream's byte `origin`, so a second try can skip leading junk.
class StreamIo {
public:
    StreamIo(base::Stream& stream, std::int64_t origin);
    StreamIo(const StreamIo&) = delete;
    StreamIo& operator=(const StreamIo&) = delete;

    AVIOContext* Context() const { return context_.get(); }

private:
    static int Read(void* opaque, std::uint8_t* buffer, int size);
    static std::int64_t Seek(void* opaque, std::int64_t offset, int whence);

    base::Stream& stream_;
    std::int64_t origin_;
    AvioPtr context_;
};

} // namespace audio::ffmpeg
