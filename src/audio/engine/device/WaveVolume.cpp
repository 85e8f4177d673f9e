/*
 * Reads and sets the output volume as two 0..255 levels. Each call tries the default card's Master
 * or PCM mixer element and falls back to a process-wide software level kept in atomics. Every read
 * or write opens a fresh Mixer, closes it again and records in usesMixer whether the mixer took
 * part. SoftwareVolumeFactor uses that flag to choose between unity and the software levels.
 * ForceSoftwareVolume makes both reads and writes skip the mixer.
 */
#include "audio/engine/device/WaveVolume.h"

#include <alsa/asoundlib.h>

#include <atomic>
#include <cmath>
#include <cstdarg>

std::uint8_t WaveLevelLeft = 0;
std::uint8_t WaveLevelRight = 0;

namespace {

// The software level is full (255) until a write lands here, and it is atomic so
// SoftwareVolumeFactor can read it while another thread writes.
std::atomic<int> softwareLeft { 255 };
std::atomic<int> softwareRight { 255 };
std::atomic<bool> usesMixer { false };
std::atomic<bool> forceSoftware { false };

// ALSA prints to stderr on every failed open; on a machine without a card
// that would be one complaint per volume key.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

void SilenceAlsaOnce()
{
    // The function-local static runs the handler installation once per process, even when several
    // threads arrive together.
    static const bool done = [] {
        snd_lib_error_set_handler(QuietAlsa);
        return true;
    }();
    (void)done;
}

class Mixer {
public:
    Mixer()
    {
        SilenceAlsaOnce();
        if (snd_mixer_open(&handle_, 0) < 0) {
            handle_ = nullptr;
            return;
        }
        // If this fails, handle_ stays set so the destructor still closes it, and elem_ stays null
        // so Ok() is false.
        if (snd_mixer_attach(handle_, "default") < 0 || snd_mixer_selem_register(handle_, nullptr, nullptr) < 0
            || snd_mixer_load(handle_) < 0)
            return;
        // Master is preferred, and PCM is tried only when Master is absent or has no usable
        // playback range.
        for (const char* name : { "Master", "PCM" }) {
            snd_mixer_selem_id_t* id = nullptr;
            snd_mixer_selem_id_alloca(&id);
            snd_mixer_selem_id_set_index(id, 0);
            snd_mixer_selem_id_set_name(id, name);
            snd_mixer_elem_t* elem = snd_mixer_find_selem(handle_, id);
            if (elem && snd_mixer_selem_has_playback_volume(elem)
                && snd_mixer_selem_get_playback_volume_range(elem, &min_, &max_) == 0 && max_ > min_) {
                elem_ = elem;
                return;
            }
        }
    }
    ~Mixer()
    {
        if (handle_)
            snd_mixer_close(handle_);
    }
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    bool Ok() const { return elem_ != nullptr; }

    bool Read(std::uint8_t& left, std::uint8_t& right) const
    {
        long l = 0, r = 0;
        if (snd_mixer_selem_get_playback_volume(elem_, SND_MIXER_SCHN_FRONT_LEFT, &l) < 0)
            return false;
        // A mono element, or a right channel that cannot be read, reports the left level for both
        // channels.
        if (snd_mixer_selem_is_playback_mono(elem_)
            || snd_mixer_selem_get_playback_volume(elem_, SND_MIXER_SCHN_FRONT_RIGHT, &r) < 0)
            r = l;
        left = ToLevel(l);
        right = ToLevel(r);
        return true;
    }

    bool Write(std::uint8_t left, std::uint8_t right) const
    {
        if (snd_mixer_selem_is_playback_mono(elem_))
            return snd_mixer_selem_set_playback_volume_all(elem_, FromLevel(left)) == 0;
        return snd_mixer_selem_set_playback_volume(elem_, SND_MIXER_SCHN_FRONT_LEFT, FromLevel(left)) == 0
            && snd_mixer_selem_set_playback_volume(elem_, SND_MIXER_SCHN_FRONT_RIGHT, FromLevel(right)) == 0;
    }

private:
    std::uint8_t ToLevel(long v) const
    {
        // The element's range maps linearly onto 0..255: with a range of 0..87, a raw 43 gives
        // round(43*255/87) = 126.
        const double level = std::lround(double(v - min_) * 255.0 / double(max_ - min_));
        return static_cast<std::uint8_t>(level < 0 ? 0 : level > 255 ? 255 : level);
    }
    // This is the inverse mapping: level 126 on a range of 0..87 gives round(126*87/255) = 43.
    long FromLevel(std::uint8_t level) const { return min_ + std::lround(double(level) * double(max_ - min_) / 255.0); }

    snd_mixer_t* handle_ = nullptr;
    snd_mixer_elem_t* elem_ = nullptr;
    long min_ = 0;
    long max_ = 0;
};

} // namespace

void ReadWaveVolume()
{
    if (!forceSoftware.load()) {
        Mixer mixer;
        if (mixer.Ok() && mixer.Read(WaveLevelLeft, WaveLevelRight)) {
            usesMixer = true;
            return;
        }
    }
    // Without a mixer, WaveLevelLeft and WaveLevelRight take the software level, which starts at
    // 255.
    usesMixer = false;
    WaveLevelLeft = static_cast<std::uint8_t>(softwareLeft.load());
    WaveLevelRight = static_cast<std::uint8_t>(softwareRight.load());
}

void WriteWaveVolume(std::uint8_t left, std::uint8_t right)
{
    if (!forceSoftware.load()) {
        Mixer mixer;
        if (mixer.Ok() && mixer.Write(left, right)) {
            usesMixer = true;
            return;
        }
    }
    usesMixer = false;
    softwareLeft = left;
    softwareRight = right;
}

TVolumeFactor SoftwareVolumeFactor()
{
    if (usesMixer.load())
        return { 1.0f, 1.0f };
    return { softwareLeft.load() / 255.0f, softwareRight.load() / 255.0f };
}

bool WaveVolumeUsesMixer() { return usesMixer.load(); }

void ForceSoftwareVolume(bool force)
{
    forceSoftware = force;
    if (force)
        usesMixer = false;
}
