/*
 * Lists ALSA playback PCMs for the device table and opens one by its entry. EnumerateDevices puts
 * "default" first, under its ALSA description or a fixed name, and then others up to MaxEntries.
 * OpenSoundDevice opens through AlsaDevice, and only for index 0 falls back to a NullDevice.
 */
#include "audio/engine/device/AlsaDevice.h"
#include "audio/engine/device/DeviceFailure.h"
#include "audio/engine/device/NullDevice.h"
#include "audio/engine/device/SoundDevice.h"

#include "audio/engine/AudioLog.h"

#include <alsa/asoundlib.h>

namespace audio::device {
namespace {

QString HintValue(void* hint, const char* id)
{
    // Returns a malloc'd copy or null; the copy is freed after conversion, and a missing hint
    // reads as empty.
    char* value = snd_device_name_get_hint(hint, id);
    if (!value)
        return {};
    QString text = QString::fromUtf8(value);
    std::free(value);
    return text;
}

} // namespace

DeviceTable EnumerateDevices()
{
    SilenceAlsaErrors();
    DeviceTable table;
    void** hints = nullptr;
    QString defaultDescription;
    std::vector<DeviceEntry> others;
    // Card -1 asks for hints from all cards; the list is walked and freed only when the call
    // succeeded.
    if (snd_device_name_hint(-1, "pcm", &hints) == 0 && hints) {
        for (void** hint = hints; *hint; ++hint) {
            const QString name = HintValue(*hint, "NAME");
            const QString ioid = HintValue(*hint, "IOID");
            // An absent IOID means both directions, so only such entries and "Output" ones are
            // kept.
            if (name.isEmpty() || (!ioid.isEmpty() && ioid != QLatin1String("Output")))
                continue;
            // Descriptions come as "card\ndevice"; one line reads better. The
            // table keeps at most 127 characters, as its entries always did.
            const QString description =
                HintValue(*hint, "DESC").replace(QLatin1Char('\n'), QLatin1String(", ")).left(127);
            // Held aside so that the default goes first wherever ALSA lists it.
            if (name == QLatin1String("default"))
                defaultDescription = description;
            else
                others.push_back({name, description});
        }
        snd_device_name_free_hint(hints);
    }
    table.Entries.push_back(
        {QStringLiteral("default"), defaultDescription.isEmpty() ? QStringLiteral("Default Audio Device") : defaultDescription});
    for (DeviceEntry& entry : others) {
        // The default entry counts toward MaxEntries.
        if (int(table.Entries.size()) == DeviceTable::MaxEntries)
            break;
        table.Entries.push_back(std::move(entry));
    }
    table.Count = int(table.Entries.size());
    return table;
}

std::uint32_t OpenSoundDevice(const DeviceEntry& Entry, int Index, std::unique_ptr<SoundDevice>& Device)
{
    const std::uint32_t result = AlsaDevice::Open(Entry.Name, Device);
    if (result == DS_OK)
        return DS_OK;
    if (Index == 0) {
        // No card: songs keep their real timing on the null device instead of
        // failing one after another.
        qCWarning(lcAudio).noquote() << "default sound device" << Entry.Name << "did not open ("
                                     << TakeDeviceFailure() << "); playing on the null device";
        Device = std::make_unique<NullDevice>();
        return DS_OK;
    }
    // For other entries the failure goes back to the caller, with its cause still noted.
    return result;
}

} // namespace audio::device
