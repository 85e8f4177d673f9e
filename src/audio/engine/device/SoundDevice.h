#pragma once
#include "audio/engine/device/WaveFormat.h"

#include "base/Event.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// The sound device layer the outputs write to: a device object per output,
// and on it one looping buffer with a play and a write cursor, lock/unlock of
// a region, looping play, stop, position, volume and position notifications.
namespace audio::device {

// Result codes, as the outputs report them (8 hexadecimal digits).
constexpr std::uint32_t DS_OK = 0;
constexpr std::uint32_t DSERR_INVALIDPARAM = 0x80070057;
constexpr std::uint32_t DSERR_OUTOFMEMORY = 0x8007000E;
constexpr std::uint32_t DSERR_GENERIC = 0x80004005;
constexpr std::uint32_t DSERR_CONTROLUNAVAIL = 0x8878001E;
constexpr std::uint32_t DSERR_INVALIDCALL = 0x88780032;
constexpr std::uint32_t DSERR_BADFORMAT = 0x88780064;
constexpr std::uint32_t DSERR_NODRIVER = 0x88780078;

// Buffer capabilities.
constexpr std::uint32_t DSBCAPS_CTRLFREQUENCY = 0x20;
constexpr std::uint32_t DSBCAPS_CTRLPAN = 0x40;
constexpr std::uint32_t DSBCAPS_CTRLVOLUME = 0x80;
constexpr std::uint32_t DSBCAPS_CTRLPOSITIONNOTIFY = 0x100;
constexpr std::uint32_t DSBCAPS_GETCURRENTPOSITION2 = 0x10000;
constexpr std::uint32_t DSBCAPS_GLOBALFOCUS = 0x8000;

// Volume in hundredths of a decibel: 0 is full level, -10000 silence.
constexpr std::int32_t DSBVOLUME_MIN = -10000;
constexpr std::int32_t DSBVOLUME_MAX = 0;

struct NotifyPosition {
    std::uint32_t Offset = 0;
    base::Event* Event = nullptr; // signalled when the play cursor reaches Offset
};

// A looping buffer on a device. Lock/Unlock hand out the region to write in
// one or two pieces (two when it wraps); the device reads at the play cursor
// and has committed itself to the bytes up to the write cursor.
class SoundBuffer {
public:
    virtual ~SoundBuffer() = default;

    virtual std::uint32_t Size() const = 0;
    virtual const WaveFormat& Format() const = 0;
    virtual std::uint32_t Flags() const = 0;

    // Bytes is at most Size. Must be followed by Unlock with the same pieces.
    virtual std::uint32_t Lock(std::uint32_t Offset, std::uint32_t Bytes, void** Ptr1, std::uint32_t* Bytes1,
                               void** Ptr2, std::uint32_t* Bytes2) = 0;
    virtual std::uint32_t Unlock(void* Ptr1, std::uint32_t Bytes1, void* Ptr2, std::uint32_t Bytes2) = 0;
    virtual std::uint32_t GetCurrentPosition(std::uint32_t* Play, std::uint32_t* Write) = 0;
    virtual std::uint32_t SetCurrentPosition(std::uint32_t Position) = 0;
    virtual std::uint32_t Play(bool Looping) = 0;
    virtual std::uint32_t Stop() = 0;
    virtual std::uint32_t SetVolume(std::int32_t Volume) = 0;
    // Needs DSBCAPS_CTRLPOSITIONNOTIFY and a stopped buffer.
    virtual std::uint32_t SetNotificationPositions(const std::vector<NotifyPosition>& Positions) = 0;
};

// A region of a buffer held from Lock to Unlock: Result is Lock's result,
// and only a successful Lock is unlocked, when the region goes.
class LockedRegion {
public:
    LockedRegion(SoundBuffer& Buffer, std::uint32_t Offset, std::uint32_t Bytes) : buffer_(Buffer)
    {
        Result = buffer_.Lock(Offset, Bytes, &Ptr1, &Bytes1, &Ptr2, &Bytes2);
    }
    ~LockedRegion()
    {
        if (Result == DS_OK)
            buffer_.Unlock(Ptr1, Bytes1, Ptr2, Bytes2);
    }
    LockedRegion(const LockedRegion&) = delete;
    LockedRegion& operator=(const LockedRegion&) = delete;

    std::uint32_t Result = DS_OK;
    void* Ptr1 = nullptr;
    void* Ptr2 = nullptr;
    std::uint32_t Bytes1 = 0;
    std::uint32_t Bytes2 = 0;

private:
    SoundBuffer& buffer_;
};

struct BufferDescription {
    std::uint32_t Flags = 0;
    std::uint32_t BufferBytes = 0;
    WaveFormat Format;
};

// One opened sound device (the counterpart of a DirectSound device object).
class SoundDevice {
public:
    virtual ~SoundDevice() = default;
    virtual std::uint32_t CreateSoundBuffer(const BufferDescription& Description,
                                            std::unique_ptr<SoundBuffer>& Buffer) = 0;
    // What kind of device this is, for tools and tests ("alsa", "null", "capture").
    virtual QString Kind() const = 0;
};

struct DeviceEntry {
    // The ALSA PCM name; "default" for entry 0.
    QString Name;
    QString Description;
};

// Up to 16 devices in enumeration order; entry 0 is the default device.
struct DeviceTable {
    static constexpr int MaxEntries = 16;
    int Count = 0;
    std::vector<DeviceEntry> Entries;
};

DeviceTable EnumerateDevices();

// Opens the device of a table entry. Entry 0 that cannot be opened (a
// machine without a sound card) gives the null device instead.
using DeviceOpener = std::function<std::uint32_t(const DeviceEntry& Entry, int Index,
                                                 std::unique_ptr<SoundDevice>& Device)>;
std::uint32_t OpenSoundDevice(const DeviceEntry& Entry, int Index, std::unique_ptr<SoundDevice>& Device);

} // namespace audio::device
