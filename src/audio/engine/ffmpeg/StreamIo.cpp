/*
 * Lets FFmpeg read a base::Stream through custom I/O. The constructor allocates a 32 KiB buffer
 * with av_malloc and an AVIOContext whose read and seek callbacks get this object back through the
 * opaque pointer. Seek shifts every position by origin, so FFmpeg sees the stream as if it began
 * there.
 */
#include "audio/engine/ffmpeg/StreamIo.h"

#include "base/Stream.h"

#include <new>

namespace audio::ffmpeg {

namespace {
constexpr int kIoBufferSize = 32768;
}

StreamIo::StreamIo(base::Stream& stream, std::int64_t origin) : stream_(stream), origin_(origin)
{
    // The stream is placed at origin because FFmpeg's first read comes without a seek.
    stream_.Seek(origin_, base::SeekOrigin::Begin);
    auto* buffer = static_cast<unsigned char*>(fflib::av_malloc(kIoBufferSize));
    if (!buffer)
        throw std::bad_alloc();
    context_.reset(fflib::avio_alloc_context(buffer, kIoBufferSize, 0, this, &StreamIo::Read, nullptr, &StreamIo::Seek));
    if (!context_) {
        // The buffer was never handed to a context, so it is freed here before throwing.
        fflib::av_free(buffer);
        throw std::bad_alloc();
    }
}

int StreamIo::Read(void* opaque, std::uint8_t* buffer, int size)
{
    auto* self = static_cast<StreamIo*>(opaque);
    const std::int64_t n = self->stream_.Read(buffer, size);
    // A read of zero bytes or an error maps to AVERROR_EOF, so FFmpeg treats it as the end.
    return n > 0 ? static_cast<int>(n) : AVERROR_EOF;
}

std::int64_t StreamIo::Seek(void* opaque, std::int64_t offset, int whence)
{
    auto* self = static_cast<StreamIo*>(opaque);
    base::Stream& s = self->stream_;
    // AVSEEK_SIZE asks for the length instead of a move. The answer is the size counted from
    // origin, or -1 when the stream does not know it.
    if (whence & AVSEEK_SIZE) {
        const std::int64_t size = s.Size();
        return size < 0 ? -1 : size - self->origin_;
    }
    switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET: {
        if (offset < 0)
            return -1;
        const std::int64_t at = s.Seek(self->origin_ + offset, base::SeekOrigin::Begin);
        // Positions are reported relative to origin: with origin 30, a stream now at byte 130
        // reports 100.
        return at < 0 ? at : at - self->origin_;
    }
    case SEEK_CUR: {
        const std::int64_t at = s.Seek(offset, base::SeekOrigin::Current);
        return at < 0 ? at : at - self->origin_;
    }
    case SEEK_END: {
        const std::int64_t at = s.Seek(offset, base::SeekOrigin::End);
        return at < 0 ? at : at - self->origin_;
    }
    default:
        return -1;
    }
}

} // namespace audio::ffmpeg
