#pragma once
#include "audio/engine/AuOutput.h"
#include "audio/engine/BufferState.h"
#include "audio/engine/OutputFormat.h"
#include "audio/engine/device/SoundDevice.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace audio {

// What the music and the radio output share: the device they open from the
// table, its volume, the format opened on it, and the device objects' life,
// which Pause, Resume and SetVolume on the UI thread touch while the playback
// thread opens or releases them.
class TDeviceAudioOut : public TAuOutput {
public:
    // Published, with their defaults.
    std::atomic<int> DeviceNumber{0};
    std::atomic<float> SpeedFactor{1.0f};

    // Hundredths of a decibel; 0 is full level. Raises "Control not available"
    // when the buffer has no volume control.
    std::int32_t Volume() const { return FVolume; }
    void SetVolume(std::int32_t Value);

    // Stop the device buffer, unless the input has ended: the device is then
    // left to play out.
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
    // The device objects are released (set by Finish).
    std::atomic<bool> Released{false};
    std::atomic<bool> EndOfInput{false};
    // The kind of device the last playback opened ("alsa", "null", "capture").
    QString DeviceKind() const;

protected:
    TDeviceAudioOut();

    void Finish() override;

    // The output's device buffer.
    virtual TBufferState& Ring() = 0;
    // Starts the device buffer again on Resume (not after the input ended).
    virtual void RestartBuffer() = 0;
    // Checks DeviceNumber, begins reading the input and takes its format as
    // OutChannels, OutRate and OutBits.
    OutputFormat BeginInput();
    // Opens the device of entry DeviceNumber.
    std::unique_ptr<device::SoundDevice> OpenDevice();
    // Message followed by the device layer's cause of the failure, when it
    // noted one: "… (snd_pcm_open: No such file or directory)".
    static QString WithDeviceCause(const QString& Message);

    std::atomic<std::int32_t> FVolume{0};
    // Playback thread; rebuilt by the UI thread under deviceLock_ only while
    // the playback is held (a new latency of the radio output).
    std::vector<std::uint8_t> Staging;
    // Playback thread: where the last data byte ends in the ring (for the drain).
    std::uint32_t DataEnd = 0;
    // Guards the creation and release of the device objects (the ring's
    // Device and Buffer), which the UI thread's Pause, Resume and SetVolume
    // touch while the playback thread opens or releases them. The ring's own
    // fields need no lock: the playback thread writes them, and the UI thread
    // only while the playback is held (Pause, Resume, a new latency);
    // SetVolume goes to the device buffer, which any thread may call.
    mutable std::mutex deviceLock_;
    // deviceLock_.
    QString deviceKind_;
};

} // namespace audio
