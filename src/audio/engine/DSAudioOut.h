#pragma once
#include "audio/engine/DeviceAudioOut.h"
#include "audio/engine/NotifyBufferState.h"

#include <QString>

#include <atomic>

namespace audio {

// The radio output: a looping buffer one Latency long in two halves, each
// refilled when the device's notification says it has just left it. It reads
// its input through FetchData, so an input's Loop has no effect here.
class TDSAudioOut : public TDeviceAudioOut {
public:
    TDSAudioOut();
    ~TDSAudioOut() override;

    // Published, with their defaults.
    // Raise Latency by 10 ms after every buffer cycle that met an underrun.
    std::atomic<bool> Calibrate{false};
    // When set (and Calibrate is on), Latency is written to its
    // "AudioOutput" section, key "Latency", when the output is destroyed.
    QString INIFile;
    TGenericEvent OnUnderrun;

    std::uint32_t Latency() const { return FLatency; }
    // While a playback runs, rebuilds the device buffer at the new length.
    void SetLatency(std::uint32_t Value);
    void IncreaseLatency() { SetLatency(FLatency + 10); }

    std::atomic<std::uint16_t> FrameBytes{0};
    std::atomic<std::uint32_t> BufferFrames{0};
    std::atomic<bool> FirstBlock{false};
    std::atomic<int> Underruns{0};

protected:
    void Prepare() override;
    bool WriteBlock(bool Abort) override;
    void WakeForStop() override;
    TBufferState& Ring() override { return NotifyBufferState; }
    // The next block primes the buffer again from its start.
    void RestartBuffer() override;

private:
    // Reads Bytes into Staging through FetchData under the input's DataLock.
    std::uint32_t LockedRead(std::uint32_t Bytes);
    // Waits for the notification of half Index; false when a stop came in.
    bool WaitHalf(int Index, bool& Late);
    // Sizes and opens the notified buffer on the open device.
    void OpenBuffer();
    void CountUnderrun(bool& Met);

    std::atomic<std::uint32_t> FLatency{100};
    TNotifyBufferState NotifyBufferState;
};

} // namespace audio
