/*
 * Builds and checks the PCM formats that sound buffers are opened with. MakeWaveFormat derives the
 * size fields from channels, rate and bits, and when asked it fills the extensible part, taking
 * the channel mask from ChannelMaskFor.
 */
#include "audio/engine/device/WaveFormat.h"

namespace audio::device {

std::uint32_t ChannelMaskFor(std::uint32_t Channels)
{
    switch (Channels) {
    case 2: return 0x3;
    case 6: return 0x3F;
    case 8: return 0xFF;
    default: return 0;
    }
}

WaveFormat MakeWaveFormat(std::uint32_t Channels, std::uint32_t Rate, std::uint32_t Bits, bool Extensible)
{
    WaveFormat f;
    f.Channels = static_cast<std::uint16_t>(Channels);
    f.SamplesPerSec = Rate;
    f.BitsPerSample = static_cast<std::uint16_t>(Bits);
    // This is bytes per frame: 2 channels of 16 bits give 4, and at 44100 Hz AvgBytesPerSec
    // becomes 176400.
    f.BlockAlign = static_cast<std::uint16_t>(Channels * (Bits / 8));
    f.AvgBytesPerSec = f.BlockAlign * Rate;
    if (Extensible) {
        f.FormatTag = WAVE_FORMAT_EXTENSIBLE;
        f.Size = 22;
        f.ValidBitsPerSample = 0;
        f.ChannelMask = ChannelMaskFor(Channels);
        f.SubFormat = KSDATAFORMAT_SUBTYPE_PCM;
    }
    return f;
}

bool IsPlayableFormat(const WaveFormat& Format)
{
    const auto bits = Format.BitsPerSample;
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return false;
    if (Format.Channels < 1 || Format.Channels > 8)
        return false;
    if (Format.SamplesPerSec < 1 || Format.SamplesPerSec > 384000)
        return false;
    // An extensible format passes only with the PCM subformat, and any other tag except plain PCM
    // fails.
    if (Format.FormatTag == WAVE_FORMAT_EXTENSIBLE)
        return Format.SubFormat == KSDATAFORMAT_SUBTYPE_PCM;
    return Format.FormatTag == WAVE_FORMAT_PCM;
}

} // namespace audio::device
