#pragma once
#include "audio/engine/DeviceAudioOut.h"
#include "audio/engine/SoundBufferState.h"

#include <atomic>

namespace audio {

// The music output: polls a looping device buffer one Latency long every
// Latency div 3 ms and refills whatever the device has played.
class TDXAudioOut : public TDeviceAudioOut {
public:
    TDXAudioOut();
    ~TDXAudioOut() override;

    // Published, with their defaults.
    std::atomic<std::uint32_t> Latency{100};                 // ms
    std::atomic<std::uint32_t> PollingInterval{100};         // ms
    std::atomic<bool> PrefetchData{true};
    TUnderrunEvent OnUnderrun;

    // Device buffer length in frames; writes are ignored while playing.
    std::uint32_t FramesInBuffer() const { return FFramesInBuffer; }
    void SetFramesInBuffer(std::uint32_t Value);

    bool FirstBlock = false;
    std::uint32_t UnderrunsHandled = 0;

protected:
    void Prepare() override;
    bool WriteBlock(bool Abort) override;
    TBufferState& Ring() override { return SoundBufferState; }
    // Plays on from where the buffer stood.
    void RestartBuffer() override;

private:
    // Waits until the device has played every byte written, at most one
    // buffer's length, then stops it.
    void Drain();
    std::uint32_t TakeData(std::uint32_t Free);

    std::atomic<std::uint32_t> FFramesInBuffer{24576};
    TSoundBufferState SoundBufferState;
};

} // namespace audio
