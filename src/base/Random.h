#pragma once
#include <cstdint>

// The process-wide pseudo-random generator. It is the classic 32-bit linear
// congruential generator with an exposed seed, because several features
// (dissolve-like transitions, shuffles) save the seed, reseed with a value of
// their own and restore it afterwards.
namespace base {

std::uint32_t RandSeed();
void SetRandSeed(std::uint32_t seed);

// Uniform integer in 0..range-1; 0 when range <= 0.
int Random(int range);
// Uniform value in [0, 1).
double RandomFloat();
// Seeds the generator from the high-resolution clock.
void Reseed();

// Saves the seed, installs another one and restores the saved seed on exit.
class ScopedRandSeed {
public:
    explicit ScopedRandSeed(std::uint32_t seed) : saved_(RandSeed()) { SetRandSeed(seed); }
    ~ScopedRandSeed() { SetRandSeed(saved_); }
    ScopedRandSeed(const ScopedRandSeed&) = delete;
    ScopedRandSeed& operator=(const ScopedRandSeed&) = delete;

private:
    std::uint32_t saved_;
};

} // namespace base
