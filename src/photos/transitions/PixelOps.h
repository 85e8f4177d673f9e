#pragma once
#include <cstddef>
#include <cstdint>

// Row kernels over 32-bit pixels (blue, green, red, fourth byte). They are
// plain loops so that -O3 vectorises them; the hot ones are built for AVX2 as
// well as baseline x86-64 and picked at run time.
namespace photos::pixels {

// Moves each colour byte of dst towards src: d += (a * (s - d)) >> 8, with a
// weight per channel (0..256). The fourth byte of dst is left alone.
void BlendChannels(std::uint32_t* dst, const std::uint32_t* src, std::size_t count,
                   int blueWeight, int greenWeight, int redWeight);

inline void Blend(std::uint32_t* dst, const std::uint32_t* src, std::size_t count, int weight)
{
    BlendChannels(dst, src, count, weight, weight, weight);
}

// The generator behind base::Random: seed' = seed * 0x08088405 + 1. A draw in
// 0..99 is below `progress` exactly when the new seed is below this threshold.
constexpr std::uint32_t kRandMultiplier = 0x08088405u;
constexpr std::uint32_t DrawThreshold(int progress)
{
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(progress) * 0x100000000ull + 99) / 100);
}

// Walks `count` pixels in order, advancing the generator from `seed` once per
// pixel, and copies src to dst where the draw is below the threshold.
void DissolveRun(std::uint32_t* dst, const std::uint32_t* src, std::size_t count,
                          std::uint32_t seed, std::uint32_t threshold);

// dst = src where mask is all ones, else kept (mask entries are 0 or ~0).
void SelectByMask(std::uint32_t* dst, const std::uint32_t* src, const std::uint32_t* mask,
                  std::size_t count);

// Multiplies the colour bytes by factor/256 (factor 0..256).
inline std::uint32_t ScalePixel(std::uint32_t p, int factor)
{
    const auto f = static_cast<std::uint32_t>(factor);
    const std::uint32_t rb = (((p & 0x00ff00ffu) * f) >> 8) & 0x00ff00ffu;
    const std::uint32_t g = (((p & 0x0000ff00u) * f) >> 8) & 0x0000ff00u;
    return (p & 0xff000000u) | rb | g;
}
void Scale(std::uint32_t* px, std::size_t count, int factor);

} // namespace photos::pixels
