#pragma once
#include "audio/engine/device/SoundDevice.h"

#include "base/Event.h"

#include <cstdint>
#include <memory>

namespace audio {

// The notified looping buffer of TDSAudioOut: two position notifications,
// at byte 0 and at the middle, tell the writer which half the device has
// just left so it can refill it.
struct TNotifyBufferState {
    std::unique_ptr<device::SoundDevice> Device;
    std::unique_ptr<device::SoundBuffer> Buffer;
    base::Event AtStart{true};
    base::Event AtMiddle{true};
    std::uint32_t Size = 0;
    bool Overrun = false;
    std::uint32_t WritePos = 0;
    std::uint8_t SilenceByte = 0;
    // The device refused the two notification positions.
    bool NotifyRejected = false;

    // Creates the buffer on Device, registers the two notifications and
    // fills it with silence. Returns the device's result code.
    std::uint32_t Open(const device::WaveFormat& Format, std::uint32_t Bytes, std::uint32_t Flags,
                       std::uint8_t Silence);
    // Bytes that may be written at WritePos; sets Overrun when the device has
    // played past everything written.
    std::uint32_t FreeSpace();
    void FillSilence();
    void Write(const void* Data, std::uint32_t Count);
    // Releases the buffer, keeping the device.
    void ReleaseBuffer();
    void Release();
    base::Event& Half(int Index) { return Index == 0 ? AtStart : AtMiddle; }
};

} // namespace audio
