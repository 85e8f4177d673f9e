/*
 * Holds the ring logic that both device outputs share. CreateBuffer records the size and the
 * silence byte, then asks the device for a buffer. StartSilent must follow: it clears the buffer
 * and takes the device's write cursor as WritePos. Write and FillSilence then go through Put,
 * which writes at WritePos and wraps it modulo Size.
 */
#include "audio/engine/BufferState.h"

#include <cstring>

namespace audio {

std::uint32_t TBufferState::CreateBuffer(const device::WaveFormat& Format, std::uint32_t Bytes,
                                         std::uint32_t Flags, std::uint8_t Silence)
{
    Size = Bytes;
    SilenceByte = Silence;
    device::BufferDescription description;
    description.Flags = Flags;
    description.BufferBytes = Bytes;
    description.Format = Format;
    return Device->CreateSoundBuffer(description, Buffer);
}

std::uint32_t TBufferState::StartSilent()
{
    {
        device::LockedRegion region(*Buffer, 0, Size);
        if (region.Result != device::DS_OK)
            return region.Result;
        // A lock over the whole buffer may still come back in two pieces, so both pieces are
        // cleared.
        std::memset(region.Ptr1, SilenceByte, region.Bytes1);
        if (region.Ptr2)
            std::memset(region.Ptr2, SilenceByte, region.Bytes2);
    }
    std::uint32_t play = 0, write = 0;
    Buffer->GetCurrentPosition(&play, &write);
    WritePos = write;
    return device::DS_OK;
}

void TBufferState::Put(const std::uint8_t* Data, std::uint32_t Count)
{
    if (Count == 0)
        return;
    // A lock that runs past the end of the ring returns a second region at its start; the data for
    // that region continues at Data + Bytes1.
    device::LockedRegion region(*Buffer, WritePos, Count);
    if (region.Result != device::DS_OK)
        return;
    if (Data) {
        std::memcpy(region.Ptr1, Data, region.Bytes1);
        if (region.Ptr2)
            std::memcpy(region.Ptr2, Data + region.Bytes1, region.Bytes2);
    } else {
        std::memset(region.Ptr1, SilenceByte, region.Bytes1);
        if (region.Ptr2)
            std::memset(region.Ptr2, SilenceByte, region.Bytes2);
    }
    // WritePos moves by the bytes the lock granted. For example, with Size 1000, WritePos 900 and
    // 200 bytes written, 1100 % 1000 gives 100.
    WritePos = (WritePos + region.Bytes1 + region.Bytes2) % Size;
}

void TBufferState::FillSilence()
{
    Put(nullptr, FreeSpace());
}

void TBufferState::Write(const void* Data, std::uint32_t Count)
{
    Put(static_cast<const std::uint8_t*>(Data), Count);
}

void TBufferState::Stop()
{
    if (Buffer)
        Buffer->Stop();
}

void TBufferState::ReleaseBuffer()
{
    // The buffer is stopped before it is freed; Release also drops the device afterwards.
    Stop();
    Buffer.reset();
}

void TBufferState::Release()
{
    ReleaseBuffer();
    Device.reset();
}

} // namespace audio
