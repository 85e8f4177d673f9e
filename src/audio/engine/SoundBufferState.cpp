#include "audio/engine/SoundBufferState.h"

#include <chrono>
#include <cstring>

namespace audio {

std::int64_t TSoundBufferState::Now()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::uint32_t TSoundBufferState::Open(const device::WaveFormat& Format, std::uint32_t Bytes, std::uint32_t Flags,
                                      std::uint8_t Silence)
{
    Size = Bytes;
    Running = false;
    Underruns = 0;
    BlockAlign = Format.BlockAlign;
    SilenceByte = Silence;
    device::BufferDescription description;
    description.Flags = Flags;
    description.BufferBytes = Bytes;
    description.Format = Format;
    if (const std::uint32_t r = Device->CreateSoundBuffer(description, Buffer); r != device::DS_OK)
        return r;
    void* p1 = nullptr;
    void* p2 = nullptr;
    std::uint32_t n1 = 0, n2 = 0;
    if (const std::uint32_t r = Buffer->Lock(0, Size, &p1, &n1, &p2, &n2); r != device::DS_OK)
        return r;
    // Silence in the sample format: 128 for unsigned 8-bit, so a short song
    // does not end on a click.
    std::memset(p1, Silence, n1);
    if (p2)
        std::memset(p2, Silence, n2);
    Buffer->Unlock(p1, n1, p2, n2);
    TicksPerBuffer = Format.SamplesPerSec
        ? std::int64_t(1000000000) * (Size / BlockAlign) / Format.SamplesPerSec
        : 0;
    std::uint32_t play = 0, write = 0;
    Buffer->GetCurrentPosition(&play, &write);
    WritePos = write;
    return device::DS_OK;
}

std::uint32_t TSoundBufferState::FreeSpace()
{
    std::uint32_t playCursor = 0, write = 0;
    Buffer->GetCurrentPosition(&playCursor, &write);
    std::int64_t play = playCursor;
    std::int64_t safe = std::int64_t(write) - play;
    if (safe < 0)
        safe += Size;

    if (Running && TicksPerBuffer != 0) {
        const std::int64_t now = Now();
        const std::int64_t elapsed = now - LastTick;
        LastTick = now;
        std::int64_t moved = play - std::int64_t(LastPlayPos);
        if (moved < 0)
            moved += Size;
        LastPlayPos = playCursor;
        const std::int64_t expected = elapsed * std::int64_t(Size) / TicksPerBuffer;
        const std::int64_t laps = (expected - moved) / std::int64_t(Size);
        if (laps > 0)
            play += laps * Size;
    }

    std::int64_t free = play - std::int64_t(WritePos);
    if (free < 0)
        free += Size;
    if (free > std::int64_t(Size) - safe) {
        if (Running)
            ++Underruns;
        WritePos = write;
        free = std::int64_t(Size) - safe;
    }
    return static_cast<std::uint32_t>(free);
}

void TSoundBufferState::FillSilence()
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

void TSoundBufferState::Write(const void* Data, std::uint32_t Count)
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

void TSoundBufferState::PlayFromStart()
{
    LastTick = Now();
    LastPlayPos = 0;
    Buffer->SetCurrentPosition(0);
    Buffer->Play(true);
    Running = true;
}

void TSoundBufferState::Play()
{
    // The time the buffer stood still is no unnoticed wrap-around.
    std::uint32_t play = 0;
    Buffer->GetCurrentPosition(&play, nullptr);
    LastTick = Now();
    LastPlayPos = play;
    Buffer->Play(true);
    Running = true;
}

void TSoundBufferState::Stop()
{
    Running = false;
    if (Buffer)
        Buffer->Stop();
}

void TSoundBufferState::Release()
{
    Stop();
    Buffer.reset();
    Device.reset();
}

void TSoundBufferState::Clear()
{
    Release();
    WritePos = Size = BlockAlign = 0;
    TicksPerBuffer = 0;
    LastTick = 0;
    LastPlayPos = 0;
    Underruns = 0;
    SilenceByte = 0;
}

} // namespace audio
