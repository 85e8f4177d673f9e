#pragma once
#include <cstdint>

namespace photos {

// a * b / c rounded to the nearest integer, halves away from zero; -1 when c is
// 0. Transition geometry is specified in these terms, so the rounding matters.
constexpr int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const std::int64_t num = static_cast<std::int64_t>(a) * b;
    const std::int64_t den = c < 0 ? -static_cast<std::int64_t>(c) : c;
    const std::int64_t n = c < 0 ? -num : num;
    const std::int64_t q = n >= 0 ? (n + den / 2) / den : -((-n + den / 2) / den);
    return static_cast<int>(q);
}

} // namespace photos
