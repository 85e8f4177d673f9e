/*
 * Keeps the polled ring's bookkeeping. Open creates and silences the buffer and derives how long
 * one lap lasts. FreeSpace turns the cursors and the elapsed clock time into writable bytes and
 * counts underruns. PlayFromStart and Play set Running, LastTick and LastPlayPos together, so each
 * clock comparison starts fresh from a start.
 */
#include "audio/engine/SoundBufferState.h"

#include <chrono>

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
    Running = false;
    Underruns = 0;
    BlockAlign = Format.BlockAlign;
    if (const std::uint32_t r = CreateBuffer(Format, Bytes, Flags, Silence); r != device::DS_OK)
        return r;
    if (const std::uint32_t r = StartSilent(); r != device::DS_OK)
        return r;
    // Example: 17640 bytes of 4-byte frames at 44100 Hz is 4410 frames, or 100 ms, which gives
    // 100000000 ns. A zero rate leaves 0, which turns the lap check off.
    TicksPerBuffer = Format.SamplesPerSec
        ? std::int64_t(1000000000) * (Size / BlockAlign) / Format.SamplesPerSec
        : 0;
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
        // The clock's expected bytes are compared with the measured cursor movement. On that 100
        // ms ring, 250 ms elapsed expects 44100 bytes; a cursor that moved 8820 gives laps = 2, so
        // play is pushed two laps ahead and the free check below records an underrun.
        const std::int64_t expected = elapsed * std::int64_t(Size) / TicksPerBuffer;
        const std::int64_t laps = (expected - moved) / std::int64_t(Size);
        if (laps > 0)
            play += laps * Size;
    }

    std::int64_t free = play - std::int64_t(WritePos);
    if (free < 0)
        free += Size;
    // Free beyond Size minus the committed span means the device has passed WritePos. Writing
    // restarts at the write cursor, only the uncommitted part is offered, and underruns count only
    // while Running.
    if (free > std::int64_t(Size) - safe) {
        if (Running)
            ++Underruns;
        WritePos = write;
        free = std::int64_t(Size) - safe;
    }
    return static_cast<std::uint32_t>(free);
}

// The cursor and the clock baseline are reset together, so the first FreeSpace measures from this
// start.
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
    TBufferState::Stop();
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
