#pragma once
#include "audio/engine/AuOutput.h"
#include "audio/engine/NotifyBufferState.h"
#include "audio/engine/device/SoundDevice.h"

#include <QString>

#include <atomic>
#include <mutex>
#include <vector>

namespace audio {

// The radio output: a looping buffer one Latency long in two halves, each
// refilled when the device's notification says it has just left it. It reads
// its input through FetchData, so an input's Loop has no effect here.
class TDSAudioOut : public TAuOutput {
public:
    TDSAudioOut();
    ~TDSAudioOut() override;

    // Published, with their defaults.
    std::atomic<int> DeviceNumber{0};
    // Raise Latency by 10 ms after every buffer cycle that met an underrun.
    std::atomic<bool> Calibrate{false};
    // When set (and Calibrate is on), Latency is written to its
    // "AudioOutput" section, key "Latency", when the output is destroyed.
    QString INIFile;
    std::atomic<float> SpeedFactor{1.0f};
    TGenericEvent OnUnderrun;

    std::uint32_t Latency() const { return FLatency; }
    // While a playback runs, rebuilds the device buffer at the new length.
    void SetLatency(std::uint32_t Value);
    void IncreaseLatency() { SetLatency(FLatency + 10); }

    std::int32_t Volume() const { return FVolume; }
    void SetVolume(std::int32_t Value);

    void Pause() override;
    void Resume() override;

    device::DeviceTable DeviceTable;
    int DeviceCount = 0;
    device::DeviceOpener DeviceOpener = device::OpenSoundDevice;

    std::atomic<bool> Released{true};
    std::atomic<std::uint16_t> FrameBytes{0};
    std::atomic<std::uint32_t> BufferFrames{0};
    std::atomic<std::uint32_t> OutChannels{0}, OutRate{0}, OutBits{0};
    std::atomic<bool> EndOfInput{false};
    std::atomic<bool> FirstBlock{false};
    std::atomic<std::uint32_t> BufferBytes{0};
    std::atomic<std::uint8_t> SilenceByte{0};
    std::atomic<int> Underruns{0};

protected:
    void Prepare() override;
    bool WriteBlock(bool Abort) override;
    void Finish() override;

private:
    // Reads Bytes into Staging through FetchData under the input's DataLock.
    std::uint32_t LockedRead(std::uint32_t Bytes);
    // Waits for the notification of half Index; false when a stop came in.
    bool WaitHalf(int Index, bool& Late);
    // Sizes and opens the notified buffer on the open device.
    void OpenBuffer();
    void CountUnderrun(bool& Met);

    std::atomic<std::uint32_t> FLatency{100};
    std::atomic<std::int32_t> FVolume{0};
    TNotifyBufferState NotifyBufferState;
    std::vector<std::uint8_t> Staging;
    std::uint32_t DataEnd = 0;
    mutable std::mutex deviceLock_;
};

} // namespace audio
