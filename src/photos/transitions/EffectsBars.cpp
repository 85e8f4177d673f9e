// Bars, Criss Cross, Uneven shred and Speckle appear: strips revealed from
// the named sides through one clipping region.
#include "base/Random.h"
#include "photos/transitions/ComplexRegion.h"
#include "photos/transitions/EffectFamilies.h"

#include <algorithm>
#include <cmath>

namespace photos::effects {
namespace {

// A strip of thickness `thick` at `pos` across the axis, revealed over `shown`
// of its length `len` from where `anchor` says.
void AddStrip(TComplexRegion& region, Axis strips, int pos, int thick, int len, int shown, Anchor anchor)
{
    shown = std::clamp(shown, 0, len);
    if (shown == 0)
        return;
    auto add = [&](int from, int to) {
        if (strips == Axis::Horizontal)
            region.Add(from, pos, to, pos + thick);
        else
            region.Add(pos, from, pos + thick, to);
    };
    switch (anchor) {
    case Anchor::Near: add(0, shown); break;
    case Anchor::Far: add(len - shown, len); break;
    case Anchor::Middle: add((len - shown) / 2, (len - shown) / 2 + shown); break;
    case Anchor::Ends:
        add(0, shown / 2);
        add(len - (shown - shown / 2), len);
        break;
    }
}

void Apply(TComplexRegion& region, const TEffectArgs& a)
{
    region.CreateRegion(a.W, a.H).CopyThrough(a.screen, a.picture);
}

int BarThickness(const TEffectArgs& a) { return std::min(a.W, a.H) / 50 + 1; }

// Bars set off one after another in a fixed ragged order, so the leading
// edge reads as bars; every bar is complete when progress reaches 1.
int BarLength(int len, double progress, int index)
{
    const double lag = ((index * 7) % 11) / 10.0;
    return static_cast<int>(std::lround(len * std::clamp(progress * 1.5 - 0.5 * lag, 0.0, 1.0)));
}

void AddBars(TComplexRegion& region, const TEffectArgs& a, Axis strips, BarSet set, double evenProgress,
             double oddProgress)
{
    const int t = BarThickness(a);
    const int span = strips == Axis::Horizontal ? a.H : a.W;
    const int len = strips == Axis::Horizontal ? a.W : a.H;
    for (int i = 0, pos = 0; pos < span; ++i, pos += t) {
        const bool even = i % 2 == 0;
        const double p = even ? evenProgress : oddProgress;
        AddStrip(region, strips, pos, t, len, BarLength(len, p, i), even ? set.even : set.odd);
    }
}

Anchor Opposite(Anchor a) { return a == Anchor::Near ? Anchor::Far : a == Anchor::Far ? Anchor::Near : a; }

} // namespace

void Bars(const TEffectArgs& a, Axis axis, BarSet set)
{
    TComplexRegion region;
    const double p = a.Progress / 100.0;
    AddBars(region, a, axis, set, p, p);
    Apply(region, a);
}

void CrissCross(const TEffectArgs& a, BarSet rows, BarSet columns)
{
    TComplexRegion region;
    const double p = a.Progress / 100.0;
    AddBars(region, a, Axis::Horizontal, rows, p, p);
    AddBars(region, a, Axis::Vertical, columns, p, p);
    Apply(region, a);
}

void CrissCrossBounce(const TEffectArgs& a, Anchor rowsFirst, Anchor columnsFirst)
{
    // Even bars cross the picture in the first half; the odd ones come back
    // from the far side in the second.
    TComplexRegion region;
    const double p = a.Progress / 100.0;
    const double first = std::min(1.0, 2 * p), second = std::max(0.0, 2 * p - 1);
    AddBars(region, a, Axis::Horizontal, {rowsFirst, Opposite(rowsFirst)}, first, second);
    AddBars(region, a, Axis::Vertical, {columnsFirst, Opposite(columnsFirst)}, first, second);
    Apply(region, a);
}

void UnevenShred(const TEffectArgs& a, std::optional<Anchor> rows, std::optional<Anchor> columns)
{
    // Lengths are drawn anew every frame from the process-wide generator, so
    // the torn edge flickers around the progress extent.
    TComplexRegion region;
    const int t = std::min(a.W, a.H) / 200 + 1;
    auto shred = [&](Axis strips, Anchor anchor) {
        const int len = strips == Axis::Horizontal ? a.W : a.H;
        const int span = strips == Axis::Horizontal ? a.H : a.W;
        const int extent = strips == Axis::Horizontal ? a.X : a.Y;
        const int spread = len / 10;
        for (int pos = 0; pos < span; pos += t)
            AddStrip(region, strips, pos, t, len, extent + base::Random(2 * spread + 1) - spread, anchor);
    };
    if (rows)
        shred(Axis::Horizontal, *rows);
    if (columns)
        shred(Axis::Vertical, *columns);
    Apply(region, a);
}

void SpeckleAppear(const TEffectArgs& a, Side from)
{
    // The revealed band, and ahead of its edge short strips scattered anew in
    // every frame.
    const bool horizontal = from == Side::Left || from == Side::Right;
    const Axis strips = horizontal ? Axis::Horizontal : Axis::Vertical;
    const int len = horizontal ? a.W : a.H;
    const int span = horizontal ? a.H : a.W;
    const int extent = horizontal ? a.X : a.Y;
    const bool near = from == Side::Left || from == Side::Top;
    const int t = std::min(a.W, a.H) / 100 + 1;
    const int reach = len / 8 + 1, longest = len / 30 + 2;
    TComplexRegion region;
    AddStrip(region, strips, 0, span, len, extent, near ? Anchor::Near : Anchor::Far);
    for (int pos = 0; pos < span; pos += t) {
        for (int k = 0; k < 3; ++k) {
            const int length = 1 + base::Random(longest);
            const int ahead = base::Random(reach);
            // Distance of the strip's far end from the revealing side.
            const int start = extent + ahead, end = std::min(len, start + length);
            if (start >= len)
                continue;
            const int s = near ? start : len - end, e = near ? end : len - start;
            if (strips == Axis::Horizontal)
                region.Add(s, pos, e, pos + t);
            else
                region.Add(pos, s, pos + t, e);
        }
    }
    Apply(region, a);
}

} // namespace photos::effects
