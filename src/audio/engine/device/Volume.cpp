/*
 * Attenuates PCM samples in place: the level in hundredths of a decibel becomes one fixed-point
 * gain, 65536 for unity, and each sample of the given width is multiplied by it and shifted back
 * down.
 */
#include "audio/engine/device/Volume.h"

#include "audio/engine/device/SoundDevice.h"

#include <cmath>
#include <cstring>

namespace audio::device {

void ApplyVolume(std::uint8_t* Data, std::uint32_t Bytes, std::uint32_t Bits, std::int32_t Volume)
{
    // Zero and any positive level leave the data as it is, so nothing is ever amplified.
    if (Volume >= 0)
        return;
    // Fixed-point gain, 16 fractional bits.
    const std::int64_t gain = Volume <= DSBVOLUME_MIN
        ? 0
        : static_cast<std::int64_t>(std::lround(std::pow(10.0, Volume / 2000.0) * 65536.0));
    // For example, -2000 gives a gain of 6554, so a 16-bit sample of 10000 becomes 1000 and an
    // 8-bit 200 becomes 135. Other widths are left untouched.
    switch (Bits) {
    case 8:
        for (std::uint32_t i = 0; i < Bytes; ++i)
            Data[i] = static_cast<std::uint8_t>(128 + (((Data[i] - 128) * gain) >> 16));
        break;
    case 16:
        // A trailing partial sample is left unscaled.
        for (std::uint32_t i = 0; i + 2 <= Bytes; i += 2) {
            std::int16_t s;
            std::memcpy(&s, Data + i, 2);
            s = static_cast<std::int16_t>((s * gain) >> 16);
            std::memcpy(Data + i, &s, 2);
        }
        break;
    case 24:
        for (std::uint32_t i = 0; i + 3 <= Bytes; i += 3) {
            std::int32_t s = Data[i] | (Data[i + 1] << 8) | (std::int32_t(std::int8_t(Data[i + 2])) << 16);
            s = static_cast<std::int32_t>((s * gain) >> 16);
            Data[i] = std::uint8_t(s);
            Data[i + 1] = std::uint8_t(s >> 8);
            Data[i + 2] = std::uint8_t(s >> 16);
        }
        break;
    case 32:
        for (std::uint32_t i = 0; i + 4 <= Bytes; i += 4) {
            std::int32_t s;
            std::memcpy(&s, Data + i, 4);
            s = static_cast<std::int32_t>((std::int64_t(s) * gain) >> 16);
            std::memcpy(Data + i, &s, 4);
        }
        break;
    default:
        break;
    }
}

} // namespace audio::device
