// Grid shreds: a shape grows in every cell of a grid until the cells are full.
#include "base/Random.h"
#include "photos/transitions/ComplexRegion.h"
#include "photos/transitions/EffectFamilies.h"
#include "photos/transitions/MulDiv.h"

#include <algorithm>
#include <cmath>

namespace photos::effects {
namespace {

// A fixed scatter in 0..1 per cell, the same in every frame.
double CellLag(int i, int j)
{
    std::uint32_t h = static_cast<std::uint32_t>(i) * 73856093u ^ static_cast<std::uint32_t>(j) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return (h % 1000) / 999.0;
}

} // namespace

void RandomSquaresAppear(const TEffectArgs& a)
{
    const int c = std::min(a.W, a.H) / 50 + 1;
    TComplexRegion region;
    {
        base::ScopedRandSeed seed(TransitionSeed(a.picture));
        for (int x = 0; x < a.W; x += 2 * c)
            for (int y = 0; y < a.H; y += 2 * c)
                if (base::Random(100) < a.Progress)
                    region.Add(x, y, x + 2 * c, y + 2 * c);
    }
    region.CreateRegion(a.W, a.H).CopyThrough(a.screen, a.picture);
}

void CircularShred(const TEffectArgs& a)
{
    const int cell = std::min(a.W, a.H) / 10 + 1;
    const int r = MulDiv(3 * cell, a.Progress, 200);
    SpanRegion region(a.W, a.H);
    for (int y = 0; y < a.H; y += 2 * cell)
        for (int x = 0; x < a.W; x += 2 * cell)
            region.AddEllipse(x + cell, y + cell, r, r);
    region.CopyThrough(a.screen, a.picture);
}

void RectangularShred(const TEffectArgs& a)
{
    // Rectangles grow from the cells' centres, each cell at its own pace.
    const int cell = std::min(a.W, a.H) / 10 + 1;
    const double p = a.Progress / 100.0;
    TComplexRegion region;
    for (int j = 0, y = 0; y < a.H; ++j, y += 2 * cell) {
        for (int i = 0, x = 0; x < a.W; ++i, x += 2 * cell) {
            const double local = std::clamp(p * 1.5 - 0.5 * CellLag(i, j), 0.0, 1.0);
            const int hw = static_cast<int>(std::ceil(cell * local));
            if (hw > 0)
                region.Add(x + cell - hw, y + cell - hw, x + cell + hw, y + cell + hw);
        }
    }
    region.CreateRegion(a.W, a.H).CopyThrough(a.screen, a.picture);
}

void TriangularShred(const TEffectArgs& a)
{
    // Every cell is cut along a diagonal into two triangles, alternately one
    // way and the other; each grows about its centroid to its full size.
    const int cell = std::min(a.W, a.H) / 8 + 1;
    const double s = a.Progress / 100.0;
    SpanRegion region(a.W, a.H);
    for (int j = 0, y = 0; y < a.H; ++j, y += cell) {
        for (int i = 0, x = 0; x < a.W; ++i, x += cell) {
            const QPointF tl(x, y), tr(x + cell, y), bl(x, y + cell), br(x + cell, y + cell);
            const bool slash = (i + j) % 2 == 0;
            const QPointF tri[2][3] = {{tl, tr, slash ? bl : br}, {slash ? tr : tl, br, bl}};
            for (const auto& t : tri) {
                const QPointF centre = (t[0] + t[1] + t[2]) / 3.0;
                const QPointF grown[3] = {centre + (t[0] - centre) * s, centre + (t[1] - centre) * s,
                                          centre + (t[2] - centre) * s};
                region.AddPolygon(grown, 3);
            }
        }
    }
    region.CopyThrough(a.screen, a.picture);
}

void DiamondShred(const TEffectArgs& a)
{
    // Diamonds grow from the cells' centres; at full size they reach the corners.
    const int cell = std::min(a.W, a.H) / 10 + 1;
    const double r = 2.0 * cell * a.Progress / 100.0;
    SpanRegion region(a.W, a.H);
    for (int y = 0; y < a.H; y += 2 * cell) {
        for (int x = 0; x < a.W; x += 2 * cell) {
            const double cx = x + cell, cy = y + cell;
            const QPointF d[4] = {{cx, cy - r}, {cx + r, cy}, {cx, cy + r}, {cx - r, cy}};
            region.AddPolygon(d, 4);
        }
    }
    region.CopyThrough(a.screen, a.picture);
}

} // namespace photos::effects
