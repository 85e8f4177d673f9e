#pragma once
#include "audio/engine/AuInput.h"

#include <QString>

#include <cstdint>

namespace audio {

// The format an output opens the device with: the input's, at the input's
// rate × SpeedFactor.
struct OutputFormat {
    std::uint32_t Channels = 0;
    std::uint32_t Rate = 0;
    std::uint32_t Bits = 0;
};

// Device rate for an input rate and a speed factor (halves to even).
std::uint32_t ScaledRate(std::uint32_t Rate, float SpeedFactor);
OutputFormat ReadOutputFormat(TAuInput& Input, float SpeedFactor);
// A result code as 8 upper-case hexadecimal digits.
QString HexCode(std::uint32_t Code);

} // namespace audio
