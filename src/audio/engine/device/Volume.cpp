#include "audio/engine/device/Volume.h"

#include "audio/engine/device/SoundDevice.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace audio::device {

namespace {

// Multiplies every sample by a fixed-point gain (16 fractional bits); Gains
// holds one gain per channel slot, cycling.
void Scale(std::uint8_t* Data, std::uint32_t Bytes, std::uint32_t Bits, const std::int64_t* Gains, std::uint32_t Slots)
{
    std::uint32_t slot = 0;
    auto next = [&] {
        const std::int64_t g = Gains[slot];
        slot = slot + 1 == Slots ? 0 : slot + 1;
        return g;
    };
    switch (Bits) {
    case 8:
        for (std::uint32_t i = 0; i < Bytes; ++i)
            Data[i] = static_cast<std::uint8_t>(128 + (((Data[i] - 128) * next()) >> 16));
        break;
    case 16:
        for (std::uint32_t i = 0; i + 2 <= Bytes; i += 2) {
            std::int16_t s;
            std::memcpy(&s, Data + i, 2);
            s = static_cast<std::int16_t>((s * next()) >> 16);
            std::memcpy(Data + i, &s, 2);
        }
        break;
    case 24:
        for (std::uint32_t i = 0; i + 3 <= Bytes; i += 3) {
            std::int32_t s = Data[i] | (Data[i + 1] << 8) | (std::int32_t(std::int8_t(Data[i + 2])) << 16);
            s = static_cast<std::int32_t>((s * next()) >> 16);
            Data[i] = std::uint8_t(s);
            Data[i + 1] = std::uint8_t(s >> 8);
            Data[i + 2] = std::uint8_t(s >> 16);
        }
        break;
    case 32:
        for (std::uint32_t i = 0; i + 4 <= Bytes; i += 4) {
            std::int32_t s;
            std::memcpy(&s, Data + i, 4);
            s = static_cast<std::int32_t>((std::int64_t(s) * next()) >> 16);
            std::memcpy(Data + i, &s, 4);
        }
        break;
    default:
        break;
    }
}

std::int64_t FixedGain(float Factor)
{
    return std::lround(std::clamp(Factor, 0.0f, 1.0f) * 65536.0);
}

} // namespace

void ApplyVolume(std::uint8_t* Data, std::uint32_t Bytes, std::uint32_t Bits, std::int32_t Volume)
{
    if (Volume >= 0)
        return;
    const std::int64_t gain = Volume <= DSBVOLUME_MIN
        ? 0
        : static_cast<std::int64_t>(std::lround(std::pow(10.0, Volume / 2000.0) * 65536.0));
    Scale(Data, Bytes, Bits, &gain, 1);
}

void ApplyChannelLevels(std::uint8_t* Data, std::uint32_t Bytes, std::uint32_t Bits, std::uint32_t Channels,
                        float Left, float Right)
{
    if ((Left >= 1.0f && Right >= 1.0f) || Channels == 0)
        return;
    const std::int64_t gains[2] = {FixedGain(Left), FixedGain(Right)};
    // Mono takes the left level; wider layouts alternate left and right.
    Scale(Data, Bytes, Bits, gains, Channels == 1 ? 1 : 2);
}

} // namespace audio::device
