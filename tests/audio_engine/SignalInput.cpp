/*
 * Implements the signal test input. OpenFile sets the format fields from the constructor values,
 * or zeros for an unplayable source, and resets position_. FetchData hands out SignalByte values
 * from position_ in whole frames. SeekSample moves position_ to a frame boundary.
 */
#include "SignalInput.h"

#include "audio/engine/AuException.h"

#include <algorithm>
#include <thread>

void TSignalIn::OpenFile()
{
    std::lock_guard lock(SourceLock);
    // An input that is already open keeps its position; only the first open resets it.
    if (OpenCount > 0)
        return;
    if (!OpenError.isEmpty())
        throw audio::EAuException(OpenError);
    ++Opens;
    Playable = !Unplayable;
    SampleBits = Unplayable ? 0 : bits_;
    ChannelCount = Unplayable ? 0 : channels_;
    Rate = Unplayable ? 0 : rate_;
    TotalBytes = Unplayable ? 0 : Live ? -1 : frames_ * FrameBytes();
    Seekable = CanSeek && !Live;
    position_ = 0;
    ++OpenCount;
}

void TSignalIn::FetchData(std::uint8_t*& Buffer, std::uint32_t& Bytes)
{
    // A decoder finds nothing to decode in a source without audio.
    const std::int64_t end = Unplayable ? 0 : Live ? INT64_MAX : frames_ * FrameBytes();
    if (StallAt >= 0 && position_ >= StallAt) {
        StallAt = -1;
        std::this_thread::sleep_for(StallFor);
    }
    std::int64_t n = std::min<std::int64_t>({std::int64_t(Bytes), std::int64_t(Chunk), end - position_});
    // Pieces end on a frame boundary: stereo 16-bit frames are 4 bytes, so with 6 bytes left n
    // becomes 4.
    n -= n % FrameBytes();
    if (n <= 0) {
        Buffer = nullptr;
        Bytes = 0;
        return;
    }
    piece_.resize(Chunk);
    for (std::int64_t i = 0; i < n; ++i)
        piece_[i] = SignalByte(position_ + i);
    position_ += n;
    Buffer = piece_.data();
    Bytes = static_cast<std::uint32_t>(n);
}

bool TSignalIn::SeekSample(std::int64_t& Sample)
{
    if (!CanSeek)
        return false;
    position_ = std::clamp<std::int64_t>(Sample, 0, frames_) * FrameBytes();
    return true;
}
