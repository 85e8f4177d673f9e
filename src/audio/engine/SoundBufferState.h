#pragma once
#include "audio/engine/BufferState.h"

#include <atomic>
#include <cstdint>

namespace audio {

// The polled looping buffer of TDXAudioOut: the writer keeps its own write
// position, asks how much the device has played since, and refills that.
struct TSoundBufferState final : TBufferState {
    std::uint32_t BlockAlign = 0;
    // Clock ticks (ns) one full buffer lasts.
    std::int64_t TicksPerBuffer = 0;
    std::atomic<std::int64_t> LastTick{0};
    std::atomic<std::uint32_t> LastPlayPos{0};
    std::uint32_t Underruns = 0;
    std::atomic<bool> Running{false};

    // Creates the buffer on Device and fills it with silence. Returns the
    // device's result code.
    std::uint32_t Open(const device::WaveFormat& Format, std::uint32_t Bytes, std::uint32_t Flags,
                       std::uint8_t Silence);
    // Bytes that may be written at WritePos now; detects underruns (the device
    // played past everything written), also ones that wrapped unnoticed.
    std::uint32_t FreeSpace() override;
    void PlayFromStart();
    void Play();
    void Stop() override;
    // Back to the state before Open, device objects released.
    void Clear();

    static std::int64_t Now();
};

} // namespace audio
