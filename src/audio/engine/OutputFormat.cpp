/*
 * Derives the device format from the input: channels and bits pass through, and the rate is scaled
 * by the speed factor.
 */
#include "audio/engine/OutputFormat.h"

#include <cmath>

namespace audio {

std::uint32_t ScaledRate(std::uint32_t Rate, float SpeedFactor)
{
    if (SpeedFactor == 1.0f)
        return Rate;
    // A factor of exactly 1 skips the arithmetic. Otherwise 44100 × 0.5 gives 22050, and any zero
    // or negative product gives 0.
    const double scaled = std::nearbyint(double(Rate) * double(SpeedFactor));
    return scaled <= 0 ? 0 : static_cast<std::uint32_t>(scaled);
}

OutputFormat ReadOutputFormat(TAuInput& Input, float SpeedFactor)
{
    OutputFormat f;
    f.Channels = Input.Channels();
    f.Rate = ScaledRate(Input.SampleRate(), SpeedFactor);
    f.Bits = Input.BitsPerSample();
    return f;
}

QString HexCode(std::uint32_t Code)
{
    return QStringLiteral("%1").arg(Code, 8, 16, QLatin1Char('0')).toUpper();
}

} // namespace audio
