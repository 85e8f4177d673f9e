#include "audio/engine/wave/FloatSamples.h"

#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

namespace {

#if defined(__SSE2__)
// Two samples at a time, exactly as FloatToInt32: the in-range ones are
// scaled, truncated and stepped down where truncation rounded up (negative
// fractions); the others are masked to 0 and then given their limit.
inline __m128i TwoToInt32(__m128d x)
{
    const __m128d high = _mm_cmpge_pd(x, _mm_set1_pd(1.0));
    const __m128d low = _mm_cmple_pd(x, _mm_set1_pd(-1.0));
    const __m128d inRange = _mm_andnot_pd(_mm_or_pd(high, low), _mm_cmpord_pd(x, x));
    const __m128d scaled = _mm_and_pd(_mm_mul_pd(x, _mm_set1_pd(2147483647.0)), inRange);
    __m128i value = _mm_cvttpd_epi32(scaled);
    const __m128d roundedUp = _mm_cmpgt_pd(_mm_cvtepi32_pd(value), scaled);
    // Each 64-bit mask down to 32 bits, in the two low lanes.
    const auto narrow = [](__m128d mask) { return _mm_shuffle_epi32(_mm_castpd_si128(mask), _MM_SHUFFLE(3, 3, 2, 0)); };
    value = _mm_add_epi32(value, narrow(roundedUp));
    value = _mm_or_si128(value, _mm_and_si128(narrow(high), _mm_set1_epi32(0x7FFFFFFF)));
    value = _mm_or_si128(value, _mm_and_si128(narrow(low), _mm_set1_epi32(static_cast<int>(0x80000000u))));
    return value;
}
#endif

} // namespace

int ConvertFloatSamples(std::uint8_t* data, int bytes, bool float32)
{
    int at = 0;
    int out = 0;
    if (float32) {
#if defined(__SSE2__)
        for (; at + 16 <= bytes; at += 16) {
            const __m128 four = _mm_loadu_ps(reinterpret_cast<const float*>(data + at));
            const __m128i first = TwoToInt32(_mm_cvtps_pd(four));
            const __m128i second = TwoToInt32(_mm_cvtps_pd(_mm_movehl_ps(four, four)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(data + at), _mm_unpacklo_epi64(first, second));
        }
#endif
        for (; at + 4 <= bytes; at += 4) {
            float f;
            std::memcpy(&f, data + at, 4);
            const std::int32_t v = FloatToInt32(f);
            std::memcpy(data + at, &v, 4);
        }
        return bytes / 4 * 4;
    }
    // 64-bit samples are compacted in place: each write lands before the
    // bytes still to be read.
#if defined(__SSE2__)
    for (; at + 16 <= bytes; at += 16, out += 8)
        _mm_storel_epi64(reinterpret_cast<__m128i*>(data + out),
                         TwoToInt32(_mm_loadu_pd(reinterpret_cast<const double*>(data + at))));
#endif
    for (; at + 8 <= bytes; at += 8, out += 4) {
        double d;
        std::memcpy(&d, data + at, 8);
        const std::int32_t v = FloatToInt32(d);
        std::memcpy(data + out, &v, 4);
    }
    return out;
}

} // namespace audio::wave
