#pragma once
#include <cstdint>

namespace audio::device {

// Scales samples in place by a level in hundredths of a decibel (0 leaves
// them as they are, -10000 or less silences them). Bits is 8 (unsigned),
// 16, 24 or 32 (signed little-endian).
void ApplyVolume(std::uint8_t* Data, std::uint32_t Bytes, std::uint32_t Bits, std::int32_t Volume);

} // namespace audio::device
