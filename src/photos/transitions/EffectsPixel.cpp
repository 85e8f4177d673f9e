// Pixel effects: Fade, Pixelate, Dissolve, Random Bars, Channel Mix and the
// Pivot rotations. They walk the 32-bit rows directly.
#include "base/Random.h"
#include "photos/transitions/Blit.h"
#include "photos/transitions/EffectFamilies.h"
#include "photos/transitions/MulDiv.h"
#include "photos/transitions/PixelOps.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace photos::effects {
namespace {

void BlendRect(QImage& screen, const QImage& picture, QRect r, int wb, int wg, int wr)
{
    r = r.intersected(screen.rect()).intersected(picture.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        pixels::BlendChannels(blit::Row(screen, y) + r.left(), blit::Row(picture, y) + r.left(),
                              static_cast<std::size_t>(r.width()), wb, wg, wr);
}

bool Contiguous(const QImage& img) { return img.bytesPerLine() == img.width() * 4; }

} // namespace

void Fade(const TEffectArgs& a)
{
    const int w = MulDiv(256, a.Progress, 100);
    BlendRect(a.screen, a.picture, QRect(0, 0, a.W, a.H), w, w, w);
}

void ChannelMix(const TEffectArgs& a)
{
    // Channels are taken over one after another in an order fixed for the
    // transition: a third of the progress each.
    int first, second;
    {
        base::ScopedRandSeed seed(TransitionSeed(a.picture));
        first = base::Random(3);
        do
            second = base::Random(3);
        while (second == first);
    }
    const int third = 3 - first - second;
    int weight[3] = {0, 0, 0}; // blue, green, red
    const int p = a.Progress;
    if (p <= 33) {
        weight[first] = MulDiv(256, p, 33);
    } else if (p <= 66) {
        weight[first] = 256;
        weight[second] = MulDiv(256, p - 33, 33);
    } else {
        weight[first] = weight[second] = 256;
        weight[third] = MulDiv(256, p - 66, 33);
    }
    BlendRect(a.screen, a.picture, QRect(0, 0, a.W, a.H), weight[0], weight[1], weight[2]);
}

void Dissolve(const TEffectArgs& a)
{
    // One draw per pixel in memory order from a seed fixed for the transition,
    // so a pixel once shown stays shown.
    base::ScopedRandSeed seed(TransitionSeed(a.picture));
    const std::uint32_t threshold = pixels::DrawThreshold(a.Progress);
    std::uint32_t state = base::RandSeed();
    if (Contiguous(a.screen) && Contiguous(a.picture)) {
        pixels::DissolveRun(blit::Row(a.screen, 0), blit::Row(a.picture, 0),
                            static_cast<std::size_t>(a.W) * static_cast<std::size_t>(a.H), state, threshold);
        return;
    }
    for (int y = 0; y < a.H; ++y) {
        pixels::DissolveRun(blit::Row(a.screen, y), blit::Row(a.picture, y), static_cast<std::size_t>(a.W), state,
                            threshold);
        for (int x = 0; x < a.W; ++x)
            state = state * pixels::kRandMultiplier + 1u;
    }
}

void RandomBars(const TEffectArgs& a, Axis bars)
{
    base::ScopedRandSeed seed(TransitionSeed(a.picture));
    if (bars == Axis::Horizontal) {
        for (int y = 0; y < a.H; ++y)
            if (base::Random(100) < a.Progress)
                blit::Copy(a.screen, 0, y, a.picture, 0, y, a.W, 1);
        return;
    }
    std::vector<std::uint32_t> mask(static_cast<std::size_t>(a.W));
    for (int x = 0; x < a.W; ++x)
        mask[static_cast<std::size_t>(x)] = base::Random(100) < a.Progress ? 0xffffffffu : 0u;
    for (int y = 0; y < a.H; ++y)
        pixels::SelectByMask(blit::Row(a.screen, y), blit::Row(a.picture, y), mask.data(),
                             static_cast<std::size_t>(a.W));
}

void Pixelate(const TEffectArgs& a)
{
    // Zoom into the old picture's centre until it breaks into blocks,
    // cross-fade around the middle, then zoom out of the new picture.
    const int p = a.Progress;
    const QImage* source = &a.screen;
    int k, x = a.X, y = a.Y;
    if (p <= 50) {
        k = 180 - MulDiv(p, 82, 50);
    } else {
        source = &a.picture;
        k = MulDiv(p - 100, 82, 50) + 180;
        x = a.W - a.X;
        y = a.H - a.Y;
    }
    const int xs = MulDiv(x, k, 100), ys = MulDiv(y, k, 100);
    const int sw = std::max(2, a.W - 2 * xs), sh = std::max(2, a.H - 2 * ys);
    if (p > 40 && p < 60) {
        const int w = MulDiv(256, 5 * p - 200, 100);
        BlendRect(a.screen, a.picture, QRect(xs, ys, sw, sh), w, w, w);
        source = &a.screen;
    }
    blit::Stretch(a.screen, QRect(-2 * xs, -2 * ys, a.W + 4 * xs, a.H + 4 * ys), *source, QRect(xs, ys, sw, sh));
}

void Pivot(const TEffectArgs& a, Corner hinge)
{
    // The new picture turned about a corner, swinging in from outside the
    // frame. Each screen pixel looks up its source through the inverse
    // rotation in 16.16 fixed point; sources outside the picture keep the old
    // pixel.
    const bool right = hinge == Corner::TopRight || hinge == Corner::BottomRight;
    const bool bottom = hinge == Corner::BottomLeft || hinge == Corner::BottomRight;
    const int sign = (right == bottom) ? 1 : -1; // turn that carries the picture off the frame
    const double angle = sign * (100 - a.Progress) * (std::numbers::pi / 2) / 100.0;
    const std::int64_t c = std::llround(std::cos(angle) * 65536.0);
    const std::int64_t s = std::llround(std::sin(angle) * 65536.0);
    const std::int64_t cx = right ? a.W : 0, cy = bottom ? a.H : 0;
    const auto limitX = static_cast<std::uint64_t>(a.W), limitY = static_cast<std::uint64_t>(a.H);
    const uchar* source = a.picture.constBits();
    const auto stride = static_cast<std::size_t>(a.picture.bytesPerLine());
    const auto inside = [&](std::int64_t sx, std::int64_t sy) {
        return static_cast<std::uint64_t>(sx >> 16) < limitX && static_cast<std::uint64_t>(sy >> 16) < limitY;
    };
    struct Run {
        int first, last;
        std::int64_t sx0, sy0;
    };
    std::vector<Run> runs(static_cast<std::size_t>(a.H));
    for (int y = 0; y < a.H; ++y) {
        // Source of pixel x is (sx0 + x c, sy0 - x s): linear along the row, so
        // the pixels with a source inside the picture form one run. Estimate it,
        // widen the estimate, then trim both ends exactly.
        const std::int64_t ry2 = 2 * (y - cy) + 1, rx2 = 1 - 2 * cx;
        Run& run = runs[static_cast<std::size_t>(y)];
        run.sx0 = cx * 65536 + (rx2 * c + ry2 * s) / 2;
        run.sy0 = cy * 65536 + (-rx2 * s + ry2 * c) / 2;
        double lo = 0, hi = a.W;
        auto limit = [&](double start, double slope, double top) { // 0 <= start + x slope < top
            if (slope == 0) {
                if (start < 0 || start >= top)
                    hi = lo;
                return;
            }
            double x0 = -start / slope, x1 = (top - start) / slope;
            if (x0 > x1)
                std::swap(x0, x1);
            lo = std::max(lo, x0);
            hi = std::min(hi, x1);
        };
        limit(static_cast<double>(run.sx0), static_cast<double>(c), static_cast<double>(a.W) * 65536);
        limit(static_cast<double>(run.sy0), static_cast<double>(-s), static_cast<double>(a.H) * 65536);
        run.first = run.last = 0;
        if (hi < lo)
            continue;
        int first = std::clamp(static_cast<int>(std::floor(lo)) - 2, 0, a.W);
        int last = std::clamp(static_cast<int>(std::ceil(hi)) + 2, 0, a.W); // exclusive
        while (first < last && !inside(run.sx0 + first * c, run.sy0 - first * s))
            ++first;
        while (last > first && !inside(run.sx0 + (last - 1) * c, run.sy0 - (last - 1) * s))
            --last;
        run.first = first;
        run.last = last;
    }
    // Walk the screen in tiles so that the rotated reads stay in a small patch
    // of the picture whatever the angle.
    constexpr int kTile = 64;
    for (int ty = 0; ty < a.H; ty += kTile) {
        for (int tx = 0; tx < a.W; tx += kTile) {
            for (int y = ty; y < std::min(a.H, ty + kTile); ++y) {
                const Run& run = runs[static_cast<std::size_t>(y)];
                const int x0 = std::max(run.first, tx), x1 = std::min(run.last, tx + kTile);
                std::uint32_t* out = blit::Row(a.screen, y);
                std::int64_t sx = run.sx0 + x0 * c, sy = run.sy0 - x0 * s;
                for (int x = x0; x < x1; ++x, sx += c, sy -= s)
                    out[x] = reinterpret_cast<const std::uint32_t*>(source + static_cast<std::size_t>(sy >> 16) * stride)[sx >> 16];
            }
        }
    }
}

} // namespace photos::effects
