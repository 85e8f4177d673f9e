#pragma once
#include <cstdint>

// IEEE float wave data is handed out as 32-bit integers.
namespace audio::wave {

// x >= 1 -> 2147483647, x <= -1 -> -2147483648, otherwise Floor(x * 2147483647);
// a NaN becomes 0.
std::int32_t FloatToInt32(double x);

// Converts in place; 64-bit samples are compacted to 32-bit ones. Returns the
// byte count afterwards (bytes, or bytes / 2 for 64-bit samples).
int ConvertFloatSamples(std::uint8_t* data, int bytes, bool float32);

} // namespace audio::wave
