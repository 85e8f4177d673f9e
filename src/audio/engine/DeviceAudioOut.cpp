/*
 * The shared device side of the music and radio outputs. The constructor takes the device table
 * once. BeginInput checks DeviceNumber against it and records the input's format. OpenDevice opens
 * that table entry, and Finish releases the ring and the staging data under deviceLock_ and then
 * ends reading. Pause, Resume and SetVolume reach the ring's buffer under the same lock from the
 * UI thread.
 */
#include "audio/engine/DeviceAudioOut.h"

#include "audio/engine/AuException.h"
#include "audio/engine/AuThread.h"
#include "audio/engine/device/DeviceFailure.h"

#include <stdexcept>

namespace audio {

TDeviceAudioOut::TDeviceAudioOut()
{
    // The table is enumerated only here, so DeviceCount is the bound that BeginInput checks
    // DeviceNumber against for this object's whole life.
    DeviceTable = device::EnumerateDevices();
    DeviceCount = DeviceTable.Count;
    PlaybackThread->RaisePriority();
}

QString TDeviceAudioOut::DeviceKind() const
{
    std::lock_guard lock(deviceLock_);
    return deviceKind_;
}

void TDeviceAudioOut::SetVolume(std::int32_t Value)
{
    // FVolume is stored before the lock and before any buffer exists, so Volume() reports it at
    // once; a buffer without a volume control raises only after FVolume has already changed.
    FVolume = Value;
    std::lock_guard lock(deviceLock_);
    TBufferState& ring = Ring();
    if (ring.Buffer && ring.Buffer->SetVolume(Value) == device::DSERR_CONTROLUNAVAIL)
        throw std::runtime_error("Control not available");
}

OutputFormat TDeviceAudioOut::BeginInput()
{
    // OpenDevice indexes DeviceTable.Entries with DeviceNumber unchecked and relies on this test:
    // with 3 entries, 3 or -1 is refused here, before the input is read.
    if (DeviceNumber < 0 || DeviceNumber >= DeviceCount)
        throw EAuException("Invalid device number");
    TAuInput& input = *Input();
    input.BeginRead();
    // The rate is scaled by SpeedFactor: an input at 44100 Hz with a factor of 1.5 opens the
    // device at 66150 Hz.
    const OutputFormat format = ReadOutputFormat(input, SpeedFactor);
    OutChannels = format.Channels;
    OutRate = format.Rate;
    OutBits = format.Bits;
    return format;
}

std::unique_ptr<device::SoundDevice> TDeviceAudioOut::OpenDevice()
{
    std::unique_ptr<device::SoundDevice> soundDevice;
    const int number = DeviceNumber;
    device::TakeDeviceFailure(); // a cause from before belongs to nothing here
    // A failing code and a success that produced no device object both count as a failure; the
    // message then carries whatever cause the opener noted.
    if (DeviceOpener(DeviceTable.Entries[number], number, soundDevice) != device::DS_OK || !soundDevice)
        throw EAuException(WithDeviceCause(QStringLiteral("Failed to create DirectSound device")));
    return soundDevice;
}

QString TDeviceAudioOut::WithDeviceCause(const QString& Message)
{
    const QString cause = device::TakeDeviceFailure();
    // Taking the cause also clears it. With a cause, the result is "Message (cause)"; with an
    // empty cause, Message is returned unchanged.
    return cause.isEmpty() ? Message : Message + QStringLiteral(" (") + cause + QLatin1Char(')');
}

void TDeviceAudioOut::Finish()
{
    // After the first Finish, Released makes later calls skip the device release, but the input's
    // EndRead still runs on each call.
    if (!Released) {
        std::lock_guard lock(deviceLock_);
        Ring().Release();
        Staging = {};
    }
    if (TAuInput* input = Input())
        input->EndRead();
    Released = true;
}

void TDeviceAudioOut::Pause()
{
    TAuOutput::Pause();
    // After the input has ended, only the base pause applies and the buffer keeps playing out its
    // tail.
    if (EndOfInput)
        return;
    std::lock_guard lock(deviceLock_);
    TBufferState& ring = Ring();
    if (ring.Buffer)
        ring.Stop();
}

void TDeviceAudioOut::Resume()
{
    // Paused after the input ended, the device was left to play out; the
    // thread still has to be released, or the playback never ends.
    if (!EndOfInput)
        RestartBuffer();
    // RestartBuffer runs first, so the device is playing again before the base class lets the
    // paused thread go on.
    TAuOutput::Resume();
}

} // namespace audio
