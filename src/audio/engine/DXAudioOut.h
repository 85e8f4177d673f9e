#pragma once
#include "audio/engine/AuOutput.h"
#include "audio/engine/SoundBufferState.h"
#include "audio/engine/device/SoundDevice.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace audio {

// The music output: polls a looping device buffer one Latency long every
// Latency div 3 ms and refills whatever the device has played.
class TDXAudioOut : public TAuOutput {
public:
    TDXAudioOut();
    ~TDXAudioOut() override;

    // Published, with their defaults.
    std::atomic<std::uint32_t> Latency{100};                 // ms
    std::atomic<std::uint32_t> PollingInterval{100};         // ms
    std::atomic<int> DeviceNumber{0};
    std::atomic<bool> PrefetchData{true};
    std::atomic<float> SpeedFactor{1.0f};
    TUnderrunEvent OnUnderrun;

    // Device buffer length in frames; writes are ignored while playing.
    std::uint32_t FramesInBuffer() const { return FFramesInBuffer; }
    void SetFramesInBuffer(std::uint32_t Value);

    // Hundredths of a decibel; 0 is full level. Raises "Control not available"
    // when the buffer has no volume control.
    std::int32_t Volume() const { return FVolume; }
    void SetVolume(std::int32_t Value);

    void Pause() override;
    void Resume() override;

    // What the constructor found, entry 0 the default device.
    device::DeviceTable DeviceTable;
    int DeviceCount = 0;
    // Opens the device of a table entry; the capture device in tests.
    device::DeviceOpener DeviceOpener = device::OpenSoundDevice;

    // The format opened on the device (valid while playing).
    std::atomic<std::uint32_t> OutChannels{0}, OutRate{0}, OutBits{0};
    std::atomic<std::uint32_t> BufferBytes{0};
    std::atomic<std::uint8_t> SilenceByte{0};
    std::atomic<bool> Released{false};
    std::atomic<bool> EndOfInput{false};
    bool FirstBlock = false;
    std::uint32_t UnderrunsHandled = 0;
    // The kind of device the last playback opened ("alsa", "null", "capture").
    QString DeviceKind() const;

protected:
    void Prepare() override;
    bool WriteBlock(bool Abort) override;
    void Finish() override;

private:
    // Waits until the device has played every byte written, at most one
    // buffer's length, then stops it.
    void Drain();
    std::uint32_t TakeData(std::uint32_t Free);

    std::atomic<std::uint32_t> FFramesInBuffer{24576};
    std::atomic<std::int32_t> FVolume{0};
    TSoundBufferState SoundBufferState;
    std::vector<std::uint8_t> Staging;
    // Where the last data byte ends in the ring (for the drain).
    std::uint32_t DataEnd = 0;
    // Guards the device objects against Pause/Resume/SetVolume on the UI
    // thread while the playback thread opens or releases them.
    mutable std::mutex deviceLock_;
    QString deviceKind_;
};

} // namespace audio
