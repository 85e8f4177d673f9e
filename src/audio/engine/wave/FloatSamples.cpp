#include "audio/engine/wave/FloatSamples.h"

#include <cmath>
#include <cstring>

namespace audio::wave {

std::int32_t FloatToInt32(double x)
{
    if (x >= 1.0)
        return 2147483647;
    if (x <= -1.0)
        return -2147483647 - 1;
    if (!(x == x))
        return 0;
    return static_cast<std::int32_t>(std::floor(x * 2147483647.0));
}

int ConvertFloatSamples(std::uint8_t* data, int bytes, bool float32)
{
    if (float32) {
        for (int at = 0; at + 4 <= bytes; at += 4) {
            float f;
            std::memcpy(&f, data + at, 4);
            const std::int32_t v = FloatToInt32(f);
            std::memcpy(data + at, &v, 4);
        }
        return bytes / 4 * 4;
    }
    int out = 0;
    for (int at = 0; at + 8 <= bytes; at += 8, out += 4) {
        double d;
        std::memcpy(&d, data + at, 8);
        const std::int32_t v = FloatToInt32(d);
        std::memcpy(data + out, &v, 4);
    }
    return out;
}

} // namespace audio::wave
