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
    // and the right side stays within 16 bits, so the bytes are blended as
    // 16-bit lanes with a weight per byte (0 for the fourth, which keeps it).
    constexpr int kBlock = 64;
    std::uint16_t take[kBlock], keep[kBlock];
    for (int j = 0; j < kBlock; ++j) {
        const int w = j % 4 == 0 ? blueWeight : j % 4 == 1 ? greenWeight : j % 4 == 2 ? redWeight : 0;
        take[j] = static_cast<std::uint16_t>(w);
        keep[j] = static_cast<std::uint16_t>(256 - w);
    }
    auto* d = reinterpret_cast<std::uint8_t*>(dst);
    const auto* s = reinterpret_cast<const std::uint8_t*>(src);
    const std::size_t n = count * 4;
    std::size_t i = 0;
    for (; i + kBlock <= n; i += kBlock)
        for (int j = 0; j < kBlock; ++j)
            d[i + j] = static_cast<std::uint8_t>(
                static_cast<std::uint16_t>(d[i + j] * keep[j] + s[i + j] * take[j]) >> 8);
    for (int j = 0; i < n; ++i, ++j)
        d[i] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(d[i] * keep[j] + s[i] * take[j]) >> 8);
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
    // lane[k] holds the draw for pixel i + k; all lanes jump kLanes draws at once.
    typedef std::uint32_t Lanes __attribute__((vector_size(4 * kLanes)));
    Lanes lane;
    std::uint32_t x = seed;
    for (int k = 0; k < kLanes; ++k) {
        x = x * kRandMultiplier + 1u;
        lane[k] = x;
    }
    const Lanes limit = Lanes{} + threshold;
    std::size_t i = 0;
    for (; i + kLanes <= count; i += kLanes) {
        Lanes in, out;
        std::memcpy(&in, src + i, sizeof in);
        std::memcpy(&out, dst + i, sizeof out);
        const Lanes mask = reinterpret_cast<Lanes>(lane < limit); // all ones where shown
        out = (in & mask) | (out & ~mask);
        std::memcpy(dst + i, &out, sizeof out);
        lane = lane * kJump.mul + kJump.add;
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
