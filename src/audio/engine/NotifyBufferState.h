#pragma once
#include "audio/engine/BufferState.h"

#include "base/Event.h"

#include <cstdint>

namespace audio {

// The notified looping buffer of TDSAudioOut: two position notifications,
// at byte 0 and at the middle, tell the writer which half the device has
// just left so it can refill it.
struct TNotifyBufferState final : TBufferState {
    base::Event AtStart{true};
    base::Event AtMiddle{true};
    bool Overrun = false;
    // The device refused the two notification positions.
    bool NotifyRejected = false;

    // Creates the buffer on Device, registers the two notifications and
    // fills it with silence. Returns the device's result code.
    std::uint32_t Open(const device::WaveFormat& Format, std::uint32_t Bytes, std::uint32_t Flags,
                       std::uint8_t Silence);
    // Bytes that may be written at WritePos; sets Overrun when the device has
    // played past everything written.
    std::uint32_t FreeSpace() override;
    base::Event& Half(int Index) { return Index == 0 ? AtStart : AtMiddle; }
};

} // namespace audio
