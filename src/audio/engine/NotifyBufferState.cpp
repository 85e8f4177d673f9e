#include "audio/engine/NotifyBufferState.h"

#include <algorithm>
#include <cstring>

namespace audio {

std::uint32_t TNotifyBufferState::Open(const device::WaveFormat& Format, std::uint32_t Bytes, std::uint32_t Flags,
                                       std::uint8_t Silence)
{
    Size = Bytes;
    Overrun = false;
    NotifyRejected = false;
    SilenceByte = Silence;
    AtStart.Reset();
    AtMiddle.Reset();
    device::BufferDescription description;
    description.Flags = Flags;
    description.BufferBytes = Bytes;
    description.Format = Format;
    if (const std::uint32_t r = Device->CreateSoundBuffer(description, Buffer); r != device::DS_OK)
        return r;
    const std::uint32_t middle = Size / 2 - (Size / 2) % std::max<std::uint32_t>(1, Format.BlockAlign);
    if (const std::uint32_t r = Buffer->SetNotificationPositions({{0, &AtStart}, {middle, &AtMiddle}});
        r != device::DS_OK) {
        NotifyRejected = true;
        return r;
    }
    void* p1 = nullptr;
    void* p2 = nullptr;
    std::uint32_t n1 = 0, n2 = 0;
    if (const std::uint32_t r = Buffer->Lock(0, Size, &p1, &n1, &p2, &n2); r != device::DS_OK)
        return r;
    std::memset(p1, Silence, n1);
    if (p2)
        std::memset(p2, Silence, n2);
    Buffer->Unlock(p1, n1, p2, n2);
    std::uint32_t play = 0, write = 0;
    Buffer->GetCurrentPosition(&play, &write);
    WritePos = write;
    return device::DS_OK;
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

void TNotifyBufferState::FillSilence()
{
    const std::uint32_t free = FreeSpace();
    if (free == 0)
        return;
    void* p1 = nullptr;
    void* p2 = nullptr;
    std::uint32_t n1 = 0, n2 = 0;
    if (Buffer->Lock(WritePos, free, &p1, &n1, &p2, &n2) != device::DS_OK)
        return;
    std::memset(p1, SilenceByte, n1);
    if (p2)
        std::memset(p2, SilenceByte, n2);
    WritePos = (WritePos + n1 + n2) % Size;
    Buffer->Unlock(p1, n1, p2, n2);
}

void TNotifyBufferState::Write(const void* Data, std::uint32_t Count)
{
    if (Count == 0)
        return;
    void* p1 = nullptr;
    void* p2 = nullptr;
    std::uint32_t n1 = 0, n2 = 0;
    if (Buffer->Lock(WritePos, Count, &p1, &n1, &p2, &n2) != device::DS_OK)
        return;
    std::memcpy(p1, Data, n1);
    if (p2)
        std::memcpy(p2, static_cast<const std::uint8_t*>(Data) + n1, n2);
    WritePos = (WritePos + n1 + n2) % Size;
    Buffer->Unlock(p1, n1, p2, n2);
}

void TNotifyBufferState::ReleaseBuffer()
{
    if (Buffer)
        Buffer->Stop();
    Buffer.reset();
}

void TNotifyBufferState::Release()
{
    ReleaseBuffer();
    Device.reset();
}

} // namespace audio
