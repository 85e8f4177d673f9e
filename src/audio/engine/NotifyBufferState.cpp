#include "audio/engine/NotifyBufferState.h"

#include <algorithm>

namespace audio {

std::uint32_t TNotifyBufferState::Open(const device::WaveFormat& Format, std::uint32_t Bytes, std::uint32_t Flags,
                                       std::uint8_t Silence)
{
    Overrun = false;
    NotifyRejected = false;
    AtStart.Reset();
    AtMiddle.Reset();
    if (const std::uint32_t r = CreateBuffer(Format, Bytes, Flags, Silence); r != device::DS_OK)
        return r;
    const std::uint32_t middle = Size / 2 - (Size / 2) % std::max<std::uint32_t>(1, Format.BlockAlign);
    if (const std::uint32_t r = Buffer->SetNotificationPositions({{0, &AtStart}, {middle, &AtMiddle}});
        r != device::DS_OK) {
        NotifyRejected = true;
        return r;
    }
    return StartSilent();
}

std::uint32_t TNotifyBufferState::FreeSpace()
{
    Overrun = false;
    std::uint32_t play = 0, write = 0;
    Buffer->GetCurrentPosition(&play, &write);
    // Never write into what the device has committed itself to (between the
    // play and the write cursor). Measured around the ring: a write position
    // just past byte 0 while the device plays the second half lies ahead of
    // the play cursor, not behind the write cursor; and one on the play
    // cursor means a full ring, not a position to move.
    const std::uint32_t committed = (write + Size - play) % Size;
    const std::uint32_t ahead = (WritePos + Size - play) % Size;
    if (ahead != 0 && ahead < committed)
        WritePos = write;
    std::int64_t free = std::int64_t(play) - WritePos;
    if (free < 0)
        free += Size;
    std::int64_t safe = std::int64_t(write) - play;
    if (safe < 0)
        safe += Size;
    if (free > std::int64_t(Size) - safe)
        Overrun = true;
    return static_cast<std::uint32_t>(free);
}

} // namespace audio
