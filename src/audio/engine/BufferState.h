#pragma once
#include "audio/engine/device/SoundDevice.h"

#include <cstdint>
#include <memory>

namespace audio {

// What the looping device buffers of both outputs share: the device objects,
// the write position and how bytes get into the ring. They differ in how much
// may be written (FreeSpace) and in how they are played and paced.
struct TBufferState {
    std::unique_ptr<device::SoundDevice> Device;
    std::unique_ptr<device::SoundBuffer> Buffer;
    std::uint32_t WritePos = 0;
    std::uint32_t Size = 0;
    std::uint8_t SilenceByte = 0;

    virtual ~TBufferState() = default;

    // Bytes that may be written at WritePos now.
    virtual std::uint32_t FreeSpace() = 0;
    // Fills the free space with silence.
    void FillSilence();
    // Writes Count bytes at WritePos (no free-space check).
    void Write(const void* Data, std::uint32_t Count);
    // Stops the buffer, when there is one.
    virtual void Stop();
    // Releases the buffer, keeping the device.
    void ReleaseBuffer();
    void Release();

protected:
    // Creates the buffer on Device. Returns the device's result code.
    std::uint32_t CreateBuffer(const device::WaveFormat& Format, std::uint32_t Bytes, std::uint32_t Flags,
                               std::uint8_t Silence);
    // Fills the whole buffer with silence (in the sample format: 128 for
    // unsigned 8-bit, so a short song does not end on a click) and starts
    // writing at the device's write cursor. Returns the device's result code.
    std::uint32_t StartSilent();

private:
    // Copies Count bytes of Data into the ring at WritePos, or silence when
    // Data is null, and moves WritePos past them.
    void Put(const std::uint8_t* Data, std::uint32_t Count);
};

} // namespace audio
