#include "photos/transitions/PixelOps.h"

#include <cstring>

namespace photos::pixels {

// The clone resolvers run while the program is being relocated, before a
// thread sanitizer runtime is up, so that build keeps one plain version.
#if defined(__SANITIZE_THREAD__)
#define KIVORA_HOT
#else
#define KIVORA_HOT __attribute__((target_clones("avx2", "default")))
#endif

KIVORA_HOT void BlendChannels(std::uint32_t* dst, const std::uint32_t* src, std::size_t count,
                              int blueWeight, int greenWeight, int redWeight)
{
    // d + ((w * (s - d)) >> 8) == (d * (256 - w) + s * w) >> 8 for integer d,
    // and the right side fits 16 bits. So blue and red are blended as the two
    // 16-bit halves of (pixel & 0x00ff00ff), green and the fourth byte (weight
    // 0: kept) as the halves of ((pixel >> 8) & 0x00ff00ff), 8 pixels a step.
    typedef std::uint32_t Pixels __attribute__((vector_size(32)));
    typedef std::uint16_t Halves __attribute__((vector_size(32)));
    Halves takeRB, keepRB, takeGA, keepGA;
    for (int k = 0; k < 16; k += 2) {
        takeRB[k] = static_cast<std::uint16_t>(blueWeight);
        takeRB[k + 1] = static_cast<std::uint16_t>(redWeight);
        takeGA[k] = static_cast<std::uint16_t>(greenWeight);
        takeGA[k + 1] = 0;
    }
    keepRB = 256 - takeRB;
    keepGA = 256 - takeGA;
    const Pixels lowBytes = Pixels{} + 0x00ff00ffu, highBytes = Pixels{} + 0xff00ff00u;
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        Pixels d, s;
        std::memcpy(&d, dst + i, sizeof d);
        std::memcpy(&s, src + i, sizeof s);
        const Halves rb = (reinterpret_cast<Halves>(d & lowBytes) * keepRB
                           + reinterpret_cast<Halves>(s & lowBytes) * takeRB) >> 8;
        const Halves ga = reinterpret_cast<Halves>((d >> 8) & lowBytes) * keepGA
            + reinterpret_cast<Halves>((s >> 8) & lowBytes) * takeGA;
        const Pixels out = reinterpret_cast<Pixels>(rb) | (reinterpret_cast<Pixels>(ga) & highBytes);
        std::memcpy(dst + i, &out, sizeof out);
    }
    for (; i < count; ++i) {
        const std::uint32_t d = dst[i], s = src[i];
        auto mix = [](std::uint32_t dv, std::uint32_t sv, int w) {
            return ((dv & 0xff) * static_cast<std::uint32_t>(256 - w) + (sv & 0xff) * static_cast<std::uint32_t>(w)) >> 8;
        };
        dst[i] = (d & 0xff000000u) | mix(d, s, blueWeight) | (mix(d >> 8, s >> 8, greenWeight) << 8)
            | (mix(d >> 16, s >> 16, redWeight) << 16);
    }
}

namespace {
// Four vectors of eight lanes: four independent multiply chains in flight.
constexpr int kLanes = 32;

// Multiplier and increment that advance the generator by kLanes draws at once,
// so that kLanes independent lanes reproduce the one serial sequence.
struct LaneJump {
    std::uint32_t mul = 1, add = 0;
    constexpr LaneJump()
    {
        for (int i = 0; i < kLanes; ++i) {
            mul *= kRandMultiplier;
            add = add * kRandMultiplier + 1u;
        }
    }
};
constexpr LaneJump kJump;
} // namespace

KIVORA_HOT void DissolveRun(std::uint32_t* dst, const std::uint32_t* src, std::size_t count,
                            std::uint32_t seed, std::uint32_t threshold)
{
    // chain[c][k] holds the draw for pixel i + 8c + k; every lane jumps kLanes
    // draws at once. Draws are compared as signed numbers with the sign bit
    // flipped, which orders them as unsigned ones.
    typedef std::uint32_t Lanes __attribute__((vector_size(32)));
    typedef std::int32_t SignedLanes __attribute__((vector_size(32)));
    constexpr int kChains = kLanes / 8;
    Lanes chain[kChains];
    std::uint32_t x = seed;
    for (int c = 0; c < kChains; ++c)
        for (int k = 0; k < 8; ++k) {
            x = x * kRandMultiplier + 1u;
            chain[c][k] = x;
        }
    const Lanes flip = Lanes{} + 0x80000000u;
    const SignedLanes limit = reinterpret_cast<SignedLanes>((Lanes{} + threshold) ^ flip);
    std::size_t i = 0;
    for (; i + kLanes <= count; i += kLanes) {
        for (int c = 0; c < kChains; ++c) {
            Lanes in, out;
            std::memcpy(&in, src + i + 8 * c, sizeof in);
            std::memcpy(&out, dst + i + 8 * c, sizeof out);
            const Lanes mask = reinterpret_cast<Lanes>(reinterpret_cast<SignedLanes>(chain[c] ^ flip) < limit);
            out = (in & mask) | (out & ~mask);
            std::memcpy(dst + i + 8 * c, &out, sizeof out);
            chain[c] = chain[c] * kJump.mul + kJump.add;
        }
    }
    for (int k = 0; i < count; ++i, ++k)
        if (chain[k / 8][k % 8] < threshold)
            dst[i] = src[i];
}

KIVORA_HOT void SelectByMask(std::uint32_t* dst, const std::uint32_t* src, const std::uint32_t* mask,
                             std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        dst[i] = (src[i] & mask[i]) | (dst[i] & ~mask[i]);
}

void Scale(std::uint32_t* px, std::size_t count, int factor)
{
    for (std::size_t i = 0; i < count; ++i)
        px[i] = ScalePixel(px[i], factor);
}

} // namespace photos::pixels
