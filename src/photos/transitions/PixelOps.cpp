#include "photos/transitions/PixelOps.h"

namespace photos::pixels {

#define KIVORA_HOT __attribute__((target_clones("avx2", "default")))

KIVORA_HOT void BlendChannels(std::uint32_t* dst, const std::uint32_t* src, std::size_t count,
                              int blueWeight, int greenWeight, int redWeight)
{
    const std::int32_t wb = blueWeight, wg = greenWeight, wr = redWeight;
    for (std::size_t i = 0; i < count; ++i) {
        const std::int32_t d = static_cast<std::int32_t>(dst[i]);
        const std::int32_t s = static_cast<std::int32_t>(src[i]);
        const std::int32_t db = d & 0xff, dg = (d >> 8) & 0xff, dr = (d >> 16) & 0xff;
        const std::int32_t b = db + ((wb * ((s & 0xff) - db)) >> 8);
        const std::int32_t g = dg + ((wg * (((s >> 8) & 0xff) - dg)) >> 8);
        const std::int32_t r = dr + ((wr * (((s >> 16) & 0xff) - dr)) >> 8);
        dst[i] = (static_cast<std::uint32_t>(d) & 0xff000000u) | static_cast<std::uint32_t>(b & 0xff)
            | static_cast<std::uint32_t>((g & 0xff) << 8) | static_cast<std::uint32_t>((r & 0xff) << 16);
    }
}

namespace {
constexpr int kLanes = 8;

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
    // lane[k] holds the draw for pixel i + k.
    std::uint32_t lane[kLanes];
    std::uint32_t x = seed;
    for (int k = 0; k < kLanes; ++k) {
        x = x * kRandMultiplier + 1u;
        lane[k] = x;
    }
    std::size_t i = 0;
    for (; i + kLanes <= count; i += kLanes) {
        for (int k = 0; k < kLanes; ++k) {
            const std::uint32_t mask = lane[k] < threshold ? 0xffffffffu : 0u;
            dst[i + k] = (src[i + k] & mask) | (dst[i + k] & ~mask);
            lane[k] = lane[k] * kJump.mul + kJump.add;
        }
    }
    for (int k = 0; i < count; ++i, ++k)
        if (lane[k] < threshold)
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
