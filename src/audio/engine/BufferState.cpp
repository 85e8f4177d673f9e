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
    void* p1 = nullptr;
    void* p2 = nullptr;
    std::uint32_t n1 = 0, n2 = 0;
    if (const std::uint32_t r = Buffer->Lock(0, Size, &p1, &n1, &p2, &n2); r != device::DS_OK)
        return r;
    std::memset(p1, SilenceByte, n1);
    if (p2)
        std::memset(p2, SilenceByte, n2);
    Buffer->Unlock(p1, n1, p2, n2);
    std::uint32_t play = 0, write = 0;
    Buffer->GetCurrentPosition(&play, &write);
    WritePos = write;
    return device::DS_OK;
}

void TBufferState::Put(const std::uint8_t* Data, std::uint32_t Count)
{
    if (Count == 0)
        return;
    void* p1 = nullptr;
    void* p2 = nullptr;
    std::uint32_t n1 = 0, n2 = 0;
    if (Buffer->Lock(WritePos, Count, &p1, &n1, &p2, &n2) != device::DS_OK)
        return;
    if (Data) {
        std::memcpy(p1, Data, n1);
        if (p2)
            std::memcpy(p2, Data + n1, n2);
    } else {
        std::memset(p1, SilenceByte, n1);
        if (p2)
            std::memset(p2, SilenceByte, n2);
    }
    WritePos = (WritePos + n1 + n2) % Size;
    Buffer->Unlock(p1, n1, p2, n2);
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
    Stop();
    Buffer.reset();
}

void TBufferState::Release()
{
    ReleaseBuffer();
    Device.reset();
}

} // namespace audio
