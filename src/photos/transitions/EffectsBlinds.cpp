// Blinds, uneven blinds and rectangles that open across the picture.
#include "photos/transitions/ComplexRegion.h"
#include "photos/transitions/EffectFamilies.h"
#include "photos/transitions/MulDiv.h"

#include <algorithm>
#include <cmath>

namespace photos::effects {
namespace {

void Apply(TComplexRegion& region, const TEffectArgs& a)
{
    region.CreateRegion(a.W, a.H).CopyThrough(a.screen, a.picture);
}

// Every slat opens from its middle line: n = size div 40 + 1, slats 2n apart.
void Blind(const TEffectArgs& a, Axis axis)
{
    const int size = axis == Axis::Vertical ? a.W : a.H;
    const int n = size / 40 + 1;
    const int half = MulDiv(n, a.Progress, 100);
    TComplexRegion region;
    for (int s = 0; s < size; s += 2 * (size / 40) + 2) {
        if (axis == Axis::Vertical)
            region.Add(s + n - half, 0, s + n + half, a.H);
        else
            region.Add(0, s + n - half, a.W, s + n + half);
    }
    Apply(region, a);
}

// Local progress of a piece whose start is delayed by its place (0..1)
// across the picture; every piece is complete at progress 1.
double Staggered(double progress, double place, double spread)
{
    return std::clamp((progress - spread * place) / (1.0 - spread), 0.0, 1.0);
}

} // namespace

void BlindVertically(const TEffectArgs& a) { Blind(a, Axis::Vertical); }
void BlindHorizontally(const TEffectArgs& a) { Blind(a, Axis::Horizontal); }

void UnevenBlind(const TEffectArgs& a, Side from)
{
    // Slats of one, two or three widths in a fixed irregular order; each opens
    // from its edge facing `from`, the ones nearer that side first.
    const bool vertical = from == Side::Left || from == Side::Right;
    const bool reversed = from == Side::Right || from == Side::Bottom;
    const int size = vertical ? a.W : a.H;
    const int unit = size / 40 + 1;
    const double p = a.Progress / 100.0;
    TComplexRegion region;
    for (int i = 0, s = 0; s < size; ++i) {
        const int w = std::min(unit * (1 + (i * 5 % 7) % 3), size - s);
        const double place = (s + w / 2.0) / size;
        const int open = static_cast<int>(std::lround(w * Staggered(p, place, 0.4)));
        if (open > 0) {
            const int lo = reversed ? size - s - open : s, hi = lo + open;
            if (vertical)
                region.Add(lo, 0, hi, a.H);
            else
                region.Add(0, lo, a.W, hi);
        }
        s += w;
    }
    Apply(region, a);
}

void RectanglesAcross(const TEffectArgs& a, Side from)
{
    // A grid of cells; each cell's rectangle grows from the cell's centre,
    // starting on the `from` side and travelling across.
    const int cell = std::min(a.W, a.H) / 10 + 1;
    const int cols = (a.W + cell - 1) / cell, rows = (a.H + cell - 1) / cell;
    const double p = a.Progress / 100.0;
    TComplexRegion region;
    for (int i = 0; i < cols; ++i) {
        for (int j = 0; j < rows; ++j) {
            double place = 0;
            switch (from) {
            case Side::Left: place = cols > 1 ? double(i) / (cols - 1) : 0; break;
            case Side::Right: place = cols > 1 ? double(cols - 1 - i) / (cols - 1) : 0; break;
            case Side::Top: place = rows > 1 ? double(j) / (rows - 1) : 0; break;
            case Side::Bottom: place = rows > 1 ? double(rows - 1 - j) / (rows - 1) : 0; break;
            }
            const double local = Staggered(p, place, 0.6);
            const int w = static_cast<int>(std::lround(cell * local));
            if (w <= 0)
                continue;
            const int x = i * cell + (cell - w) / 2, y = j * cell + (cell - w) / 2;
            region.Add(x, y, x + w, y + w);
        }
    }
    Apply(region, a);
}

} // namespace photos::effects
