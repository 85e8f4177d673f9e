/*
 * Keeps one 32-bit seed in an atomic. Each draw advances it to seed * 0x08088405 + 1, wrapping
 * modulo 2^32, and derives its result from the new seed.
 */
#include "base/Random.h"

#include <atomic>
#include <chrono>

namespace base {
namespace {
std::atomic<std::uint32_t> g_seed{0};

std::uint32_t NextSeed()
{
    const std::uint32_t next = g_seed.load(std::memory_order_relaxed) * 0x08088405u + 1u;
    g_seed.store(next, std::memory_order_relaxed);
    return next;
}
} // namespace

std::uint32_t RandSeed() { return g_seed.load(std::memory_order_relaxed); }

void SetRandSeed(std::uint32_t seed) { g_seed.store(seed, std::memory_order_relaxed); }

int Random(int range)
{
    if (range <= 0)
        return 0;
    const std::uint64_t r = NextSeed();
    // Scales the 32-bit value into the range by multiplying and shifting, so with range 10 a seed
    // of 0x80000000 gives 5.
    return static_cast<int>((r * static_cast<std::uint32_t>(range)) >> 32);
}

double RandomFloat() { return NextSeed() / 4294967296.0; }

void Reseed()
{
    const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    SetRandSeed(static_cast<std::uint32_t>(ticks ^ (ticks >> 32)));
}

} // namespace base
