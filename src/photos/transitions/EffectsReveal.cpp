// Reveal, Unroll and Build up, Curved and elliptic reveal: the new picture
// uncovered in place.
#include "photos/transitions/Blit.h"
#include "photos/transitions/EffectFamilies.h"
#include "photos/transitions/MulDiv.h"
#include "photos/transitions/PixelOps.h"
#include "photos/transitions/SpanRegion.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace photos::effects {
namespace {

void Reveal(const TEffectArgs& a, const QRect& r) { blit::CopyInPlace(a.screen, a.picture, r); }

QRect SideStrip(const TEffectArgs& a, Side side, int extent)
{
    switch (side) {
    case Side::Left: return QRect(0, 0, extent, a.H);
    case Side::Right: return QRect(a.W - extent, 0, extent, a.H);
    case Side::Top: return QRect(0, 0, a.W, extent);
    case Side::Bottom: return QRect(0, a.H - extent, a.W, extent);
    }
    return {};
}

bool Horizontal(Side s) { return s == Side::Left || s == Side::Right; }

// The revealed part plus the band at its moving edge, a tenth of the size or
// what is left of it.
struct EdgeBand {
    QRect revealed, band, rest; // rest: the part not revealed yet
};

EdgeBand BandAt(const TEffectArgs& a, Side from)
{
    const int size = Horizontal(from) ? a.W : a.H;
    const int extent = Horizontal(from) ? a.X : a.Y;
    const int band = std::min(size / 10, size - extent);
    EdgeBand e;
    e.revealed = SideStrip(a, from, extent);
    switch (from) {
    case Side::Left:
        e.band = QRect(extent, 0, band, a.H);
        e.rest = QRect(extent, 0, a.W - extent, a.H);
        break;
    case Side::Right:
        e.band = QRect(a.W - extent - band, 0, band, a.H);
        e.rest = QRect(0, 0, a.W - extent, a.H);
        break;
    case Side::Top:
        e.band = QRect(0, extent, a.W, band);
        e.rest = QRect(0, extent, a.W, a.H - extent);
        break;
    case Side::Bottom:
        e.band = QRect(0, a.H - extent - band, a.W, band);
        e.rest = QRect(0, 0, a.W, a.H - extent);
        break;
    }
    return e;
}

// Round-rectangle edge that reaches every pixel of `size` at extent == size:
// the far edge runs ahead by what the rounded corner cuts off.
int CurvedEdge(int extent, int size, int radius)
{
    return MulDiv(extent, size + radius, size);
}

} // namespace

void RevealFromSide(const TEffectArgs& a, Side side)
{
    Reveal(a, SideStrip(a, side, Horizontal(side) ? a.X : a.Y));
}

void RevealFromCorner(const TEffectArgs& a, Corner corner)
{
    const bool right = corner == Corner::TopRight || corner == Corner::BottomRight;
    const bool bottom = corner == Corner::BottomLeft || corner == Corner::BottomRight;
    Reveal(a, QRect(right ? a.W - a.X : 0, bottom ? a.H - a.Y : 0, a.X, a.Y));
}

void RevealOutFromMiddle(const TEffectArgs& a, Axis axis)
{
    if (axis == Axis::Vertical)
        Reveal(a, QRect((a.W - a.X) / 2, 0, a.X, a.H));
    else
        Reveal(a, QRect(0, (a.H - a.Y) / 2, a.W, a.Y));
}

void RevealInFromSides(const TEffectArgs& a)
{
    const int left = a.X / 2, right = a.X - left;
    Reveal(a, QRect(0, 0, left, a.H));
    Reveal(a, QRect(a.W - right, 0, right, a.H));
}

void RevealOutFromCentre(const TEffectArgs& a)
{
    Reveal(a, QRect((a.W - a.X) / 2, (a.H - a.Y) / 2, a.X, a.Y));
}

void RevealInToCentre(const TEffectArgs& a)
{
    // Clip to everything but the shrinking inner rectangle.
    const int w = a.W - a.X, h = a.H - a.Y;
    SpanRegion region(a.W, a.H);
    region.AddRect((a.W - w) / 2, (a.H - h) / 2, (a.W - w) / 2 + w, (a.H - h) / 2 + h);
    region.Invert();
    region.CopyThrough(a.screen, a.picture);
}

void QuartersRevealInToMiddle(const TEffectArgs& a)
{
    const int l = a.X / 2, r = a.X - l, t = a.Y / 2, b = a.Y - t;
    Reveal(a, QRect(0, 0, l, t));
    Reveal(a, QRect(a.W - r, 0, r, t));
    Reveal(a, QRect(0, a.H - b, l, b));
    Reveal(a, QRect(a.W - r, a.H - b, r, b));
}

void Unroll(const TEffectArgs& a, Side from)
{
    // The rest of the picture is rolled up in the band; the roll is shaded
    // darker towards its outer edge in 64 steps.
    const EdgeBand e = BandAt(a, from);
    Reveal(a, e.revealed);
    if (e.band.isEmpty())
        return;
    blit::Stretch(a.screen, e.band, a.picture, e.rest);
    const bool horizontal = Horizontal(from);
    const int depth = horizontal ? e.band.width() : e.band.height();
    const bool forward = from == Side::Left || from == Side::Top;
    auto factorAt = [&](int i) {
        const int pos = forward ? i : depth - 1 - i; // 0 at the revealed side
        const int level = depth > 1 ? pos * 63 / (depth - 1) : 0;
        return 256 - level * 2;
    };
    if (horizontal) {
        std::vector<int> factors(static_cast<std::size_t>(depth));
        for (int i = 0; i < depth; ++i)
            factors[static_cast<std::size_t>(i)] = factorAt(i);
        for (int y = e.band.top(); y <= e.band.bottom(); ++y) {
            std::uint32_t* row = blit::Row(a.screen, y) + e.band.left();
            for (int i = 0; i < depth; ++i)
                row[i] = pixels::ScalePixel(row[i], factors[static_cast<std::size_t>(i)]);
        }
    } else {
        for (int i = 0; i < depth; ++i)
            pixels::Scale(blit::Row(a.screen, e.band.top() + i) + e.band.left(),
                          static_cast<std::size_t>(e.band.width()), factorAt(i));
    }
}

void BuildUp(const TEffectArgs& a, Side from)
{
    // The picture's line at the moving edge is drawn out across the band, as
    // if the picture were being laid down from it.
    const EdgeBand e = BandAt(a, from);
    Reveal(a, e.revealed);
    if (e.band.isEmpty())
        return;
    QRect line;
    switch (from) {
    case Side::Left: line = QRect(e.band.left(), 0, 1, a.H); break;
    case Side::Right: line = QRect(e.band.right(), 0, 1, a.H); break;
    case Side::Top: line = QRect(0, e.band.top(), a.W, 1); break;
    case Side::Bottom: line = QRect(0, e.band.bottom(), a.W, 1); break;
    }
    blit::Stretch(a.screen, e.band, a.picture, line);
}

void CurvedRevealFromSide(const TEffectArgs& a, Side side)
{
    // A round rectangle whose rounded leading edge bulges ahead of the reveal.
    SpanRegion region(a.W, a.H);
    if (Horizontal(side)) {
        const int rx = a.W / 3 + 1;
        const int edge = CurvedEdge(a.X, a.W, rx);
        if (side == Side::Left)
            region.AddRoundRect(-2 * a.W - rx, 0, edge, a.H, 2 * rx, a.H);
        else
            region.AddRoundRect(a.W - edge, 0, 3 * a.W + rx, a.H, 2 * rx, a.H);
    } else {
        const int ry = a.H / 3 + 1;
        const int edge = CurvedEdge(a.Y, a.H, ry);
        if (side == Side::Top)
            region.AddRoundRect(0, -2 * a.H - ry, a.W, edge, a.W, 2 * ry);
        else
            region.AddRoundRect(0, a.H - edge, a.W, 3 * a.H + ry, a.W, 2 * ry);
    }
    region.CopyThrough(a.screen, a.picture);
}

void CurvedRevealFromCorner(const TEffectArgs& a, Corner corner)
{
    // A quarter of a round rectangle grows out of the corner; at the end its
    // rounded corner lies beyond the opposite corner of the picture.
    const int rx = a.W / 2 + 1, ry = a.H / 2 + 1;
    const int ex = CurvedEdge(a.X, a.W, rx * 3 / 10 + 1), ey = CurvedEdge(a.Y, a.H, ry * 3 / 10 + 1);
    const bool right = corner == Corner::TopRight || corner == Corner::BottomRight;
    const bool bottom = corner == Corner::BottomLeft || corner == Corner::BottomRight;
    const int l = right ? a.W - ex : -2 * a.W, r = right ? 3 * a.W : ex;
    const int t = bottom ? a.H - ey : -2 * a.H, b = bottom ? 3 * a.H : ey;
    SpanRegion region(a.W, a.H);
    region.AddRoundRect(l, t, r, b, 2 * rx, 2 * ry);
    region.CopyThrough(a.screen, a.picture);
}

void EllipticReveal(const TEffectArgs& a, bool outFromCentre)
{
    // Radii scaled by sqrt(2) so that the full ellipse holds the corners.
    const double grow = std::sqrt(2.0) / 2;
    SpanRegion region(a.W, a.H);
    const double rx = (outFromCentre ? a.X : a.W - a.X) * grow;
    const double ry = (outFromCentre ? a.Y : a.H - a.Y) * grow;
    region.AddEllipse(a.W / 2.0, a.H / 2.0, rx, ry);
    if (!outFromCentre)
        region.Invert();
    region.CopyThrough(a.screen, a.picture);
}

} // namespace photos::effects
