#pragma once
#include <cstdint>

namespace audio::device {

// Scales samples in place by a level in hundredths of a decibel (0 leaves
// them as they are, -10000 or less silences them). Bits is 8 (unsigned),
// 16, 24 or 32 (signed little-endian).
void ApplyVolume(std::uint8_t* Data, std::uint32_t Bytes, std::uint32_t Bits, std::int32_t Volume);

// Scales the left (even) and right (odd) channels in place by factors in
// 0..1: the system's software output level where no mixer exists.
void ApplyChannelLevels(std::uint8_t* Data, std::uint32_t Bytes, std::uint32_t Bits, std::uint32_t Channels,
                        float Left, float Right);

} // namespace audio::device
