// Polygon reveals, sweeps and rotating shapes: the new picture uncovered
// through polygon regions.
#include "photos/transitions/EffectFamilies.h"
#include "photos/transitions/MulDiv.h"
#include "photos/transitions/SpanRegion.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace photos::effects {
namespace {

using Polygon = std::vector<QPointF>;
constexpr double kPi = std::numbers::pi;

void Apply(const SpanRegion& region, const TEffectArgs& a) { region.CopyThrough(a.screen, a.picture); }

double Diagonal(const TEffectArgs& a) { return std::hypot(a.W, a.H); }

// A wedge from `centre` between two directions (radians, y pointing down so
// that growing angles turn clockwise on screen), reaching `reach`.
Polygon Wedge(QPointF centre, double from, double sweep, double reach)
{
    Polygon p{centre};
    const int steps = std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / (kPi / 60))));
    for (int i = 0; i <= steps; ++i) {
        const double t = from + sweep * i / steps;
        p.emplace_back(centre.x() + reach * std::cos(t), centre.y() + reach * std::sin(t));
    }
    return p;
}

// Mirrors a polygon drawn for one side onto the side asked for.
Polygon Placed(Polygon p, const TEffectArgs& a, bool flipX, bool flipY)
{
    for (QPointF& q : p) {
        if (flipX)
            q.setX(a.W - q.x());
        if (flipY)
            q.setY(a.H - q.y());
    }
    return p;
}

Polygon Transposed(Polygon p)
{
    for (QPointF& q : p)
        q = QPointF(q.y(), q.x());
    return p;
}

Polygon Rotated(const Polygon& shape, QPointF centre, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    Polygon out;
    out.reserve(shape.size());
    for (const QPointF& q : shape)
        out.emplace_back(centre.x() + q.x() * c - q.y() * s, centre.y() + q.x() * s + q.y() * c);
    return out;
}

} // namespace

void RevealDiagonal(const TEffectArgs& a, Corner from)
{
    // A triangle on the corner whose hypotenuse sweeps across; at the end it
    // passes the opposite corner.
    const double x = 2.0 * a.X + 1, y = 2.0 * a.Y + 1;
    const bool right = from == Corner::TopRight || from == Corner::BottomRight;
    const bool bottom = from == Corner::BottomLeft || from == Corner::BottomRight;
    SpanRegion region(a.W, a.H);
    region.AddPolygon(Placed({{0, 0}, {x, 0}, {0, y}}, a, right, bottom));
    Apply(region, a);
}

void DiagonalSweep(const TEffectArgs& a, bool clockwise)
{
    // Two opposite wedges pivot at the centre, starting on the diagonal from
    // the top left to the bottom right corner.
    const QPointF centre(a.W / 2.0, a.H / 2.0);
    const double start = std::atan2(-a.H, -a.W);
    const double sweep = (clockwise ? 1 : -1) * kPi * a.Progress / 100.0;
    SpanRegion region(a.W, a.H);
    region.AddPolygon(Wedge(centre, start, sweep, Diagonal(a)));
    region.AddPolygon(Wedge(centre, start + kPi, sweep, Diagonal(a)));
    Apply(region, a);
}

void Starburst(const TEffectArgs& a, bool clockwise)
{
    constexpr int kRays = 12;
    const QPointF centre(a.W / 2.0, a.H / 2.0);
    const double sweep = (clockwise ? 1 : -1) * 2 * kPi / kRays * a.Progress / 100.0;
    SpanRegion region(a.W, a.H);
    for (int k = 0; k < kRays; ++k)
        region.AddPolygon(Wedge(centre, -kPi / 2 + 2 * kPi * k / kRays, sweep, Diagonal(a)));
    Apply(region, a);
}

void Sweep(const TEffectArgs& a, bool clockwise)
{
    // One wedge sweeping round the centre from twelve o'clock like a clock hand.
    const QPointF centre(a.W / 2.0, a.H / 2.0);
    const double sweep = (clockwise ? 1 : -1) * 2 * kPi * a.Progress / 100.0;
    SpanRegion region(a.W, a.H);
    region.AddPolygon(Wedge(centre, -kPi / 2, sweep, Diagonal(a) / 2 + 2));
    Apply(region, a);
}

void RevealV(const TEffectArgs& a, Side from)
{
    // An arrow head pointing the way it travels; its tip runs a quarter of the
    // size ahead of its shoulders.
    const bool horizontal = from == Side::Left || from == Side::Right;
    const int len = horizontal ? a.W : a.H, span = horizontal ? a.H : a.W;
    const int extent = horizontal ? a.X : a.Y;
    const int depth = len / 4 + 1;
    const double shoulder = MulDiv(extent, len + depth, len) - depth;
    Polygon v{{-1, 0}, {shoulder, 0}, {shoulder + depth, span / 2.0}, {shoulder, double(span)}, {-1, double(span)}};
    if (!horizontal)
        v = Transposed(v);
    SpanRegion region(a.W, a.H);
    region.AddPolygon(Placed(v, a, from == Side::Right, from == Side::Bottom));
    Apply(region, a);
}

void BowTie(const TEffectArgs& a, Axis axis)
{
    // Two triangles whose bases stand on opposite edges and whose tips meet
    // in the middle; at the end each covers its half.
    const bool horizontal = axis == Axis::Horizontal;
    const double len = horizontal ? a.W : a.H, span = horizontal ? a.H : a.W;
    const double reach = horizontal ? a.X : a.Y, half = horizontal ? a.Y : a.X;
    const double mid = span / 2;
    Polygon near{{-1, mid - half}, {reach, mid}, {-1, mid + half}};
    Polygon far{{len + 1, mid - half}, {len - reach, mid}, {len + 1, mid + half}};
    if (!horizontal) {
        near = Transposed(near);
        far = Transposed(far);
    }
    SpanRegion region(a.W, a.H);
    region.AddPolygon(near);
    region.AddPolygon(far);
    Apply(region, a);
}

void DiagonalCross(const TEffectArgs& a, bool out)
{
    // A cross of two bands along the diagonals. Out: the cross widens until it
    // covers the picture. In: the four triangles between its arms grow in.
    // Bands of vertical half-width H/2 along both diagonals cover the picture.
    const double d = (out ? a.Y : a.H - a.Y) / 2.0;
    const double W = a.W, H = a.H;
    SpanRegion region(a.W, a.H);
    region.AddPolygon({{0, -d}, {W, H - d}, {W, H + d}, {0, d}});
    region.AddPolygon({{0, H - d}, {W, -d}, {W, d}, {0, H + d}});
    if (!out)
        region.Invert();
    Apply(region, a);
}

void Zigzag(const TEffectArgs& a, Axis axis)
{
    // A saw-toothed edge sweeping across: down for horizontal, right for vertical.
    const bool horizontal = axis == Axis::Horizontal;
    const int len = horizontal ? a.H : a.W, span = horizontal ? a.W : a.H;
    const int extent = horizontal ? a.Y : a.X;
    constexpr int kTeeth = 8;
    const int tooth = len / 8 + 1;
    const double edge = MulDiv(extent, len + tooth, len) - tooth;
    Polygon z{{double(span) + 1, -1}, {-1, -1}};
    for (int k = 0; k <= 2 * kTeeth; ++k)
        z.emplace_back(double(span) * k / (2 * kTeeth), edge + (k % 2 ? tooth : 0));
    if (!horizontal)
        z = Transposed(z);
    SpanRegion region(a.W, a.H);
    region.AddPolygon(z);
    Apply(region, a);
}

void RevealDiamond(const TEffectArgs& a, bool outFromCentre)
{
    const double cx = a.W / 2.0, cy = a.H / 2.0;
    const double rx = outFromCentre ? a.X + 1 : a.W - a.X, ry = outFromCentre ? a.Y + 1 : a.H - a.Y;
    SpanRegion region(a.W, a.H);
    region.AddPolygon({{cx, cy - ry}, {cx + rx, cy}, {cx, cy + ry}, {cx - rx, cy}});
    if (!outFromCentre)
        region.Invert();
    Apply(region, a);
}

void DiagonalBoxOut(const TEffectArgs& a)
{
    // Boxes in a grid open from their centres in rings of diagonal distance
    // from the middle cell: a stepped diamond of boxes spreading out.
    const int cell = std::min(a.W, a.H) / 12 + 1;
    const int cols = (a.W + cell - 1) / cell, rows = (a.H + cell - 1) / cell;
    const double ci = (cols - 1) / 2.0, cj = (rows - 1) / 2.0;
    const double farthest = std::max(1.0, ci + cj);
    const double p = a.Progress / 100.0;
    SpanRegion region(a.W, a.H);
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < cols; ++i) {
            const double place = (std::abs(i - ci) + std::abs(j - cj)) / farthest;
            const double local = std::clamp((p - 0.6 * place) / 0.4, 0.0, 1.0);
            const int w = static_cast<int>(std::lround(cell * local));
            if (w <= 0)
                continue;
            const int x = i * cell + (cell - w) / 2, y = j * cell + (cell - w) / 2;
            region.AddRect(x, y, x + w, y + w);
        }
    }
    Apply(region, a);
}

namespace {
// A shape that grows and turns about the centre; everything it has passed over
// stays uncovered, so the reveal only grows.
template <typename Shape>
void TurningTrail(const TEffectArgs& a, Shape shapeAt)
{
    const QPointF centre(a.W / 2.0, a.H / 2.0);
    SpanRegion region(a.W, a.H);
    for (int q = 1; q <= a.Progress; ++q) {
        const double t = q / 100.0;
        region.AddPolygon(Rotated(shapeAt(t), centre, (1.0 - t) * kPi));
    }
    Apply(region, a);
}
} // namespace

void RotationalRectangle(const TEffectArgs& a)
{
    TurningTrail(a, [&](double t) {
        const double hw = a.W * 0.6 * t, hh = a.H * 0.6 * t;
        return Polygon{{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
    });
}

void RotationalStar(const TEffectArgs& a)
{
    TurningTrail(a, [&](double t) {
        const double outer = Diagonal(a) * 1.05 * t;
        Polygon star;
        for (int k = 0; k < 10; ++k) {
            const double r = k % 2 ? outer / 2 : outer;
            const double angle = -kPi / 2 + kPi * k / 5;
            star.emplace_back(r * std::cos(angle), r * std::sin(angle));
        }
        return star;
    });
}

void SpiralRectangle(const TEffectArgs& a)
{
    // Cells uncovered one after another along a rectangular spiral that winds
    // out from the middle cell; the cell being entered fills in the direction
    // of travel.
    const int cell = std::min(a.W, a.H) / 8 + 1;
    const int cols = (a.W + cell - 1) / cell, rows = (a.H + cell - 1) / cell;
    const double reached = static_cast<double>(cols) * rows * a.Progress / 100.0;
    SpanRegion region(a.W, a.H);
    static constexpr int kDx[4] = {1, 0, -1, 0}, kDy[4] = {0, 1, 0, -1};
    int i = (cols - 1) / 2, j = (rows - 1) / 2, found = 0;
    auto visit = [&](int ci, int cj, int dir) {
        if (ci < 0 || cj < 0 || ci >= cols || cj >= rows)
            return;
        const double part = std::clamp(reached - found++, 0.0, 1.0);
        if (part <= 0)
            return;
        int l = ci * cell, t = cj * cell, r = l + cell, b = t + cell;
        const int fill = static_cast<int>(std::lround(cell * part));
        switch (dir) {
        case 0: r = l + fill; break;
        case 1: b = t + fill; break;
        case 2: l = r - fill; break;
        case 3: t = b - fill; break;
        }
        region.AddRect(l, t, r, b);
    };
    visit(i, j, 0);
    for (int leg = 0; found < reached; ++leg) {
        const int length = leg / 2 + 1;
        for (int s = 0; s < length && found < reached; ++s) {
            i += kDx[leg % 4];
            j += kDy[leg % 4];
            visit(i, j, leg % 4);
        }
    }
    Apply(region, a);
}

} // namespace photos::effects
