// Expand, Expand in and Appear and Contract: the new picture stretched.
#include "photos/transitions/Blit.h"
#include "photos/transitions/EffectFamilies.h"

#include <algorithm>

namespace photos::effects {
namespace {

QRect Whole(const TEffectArgs& a) { return QRect(0, 0, a.W, a.H); }

void StretchWholeInto(const TEffectArgs& a, const QRect& d)
{
    // Skips the blit when the target has no area, as when a.X is 0 in ExpandFromSide.
    if (d.width() > 0 && d.height() > 0)
        blit::Stretch(a.screen, d, a.picture, Whole(a));
}

// One axis of a magnified part that shrinks into place over [start, start+len):
// the visible strip, the source part and the (larger) destination it is
// stretched to. Near strips enter from the low end, Far from the high end.
struct AxisZoom {
    int vis0, visLen, src0, srcLen, dst0, dstLen;
};

AxisZoom ZoomAxis(int start, int len, int shown, std::optional<Anchor> anchor)
{
    shown = std::clamp(shown, 0, len);
    if (!anchor || shown >= len)
        return {start, len, start, len, start, len};
    // The destination overshoots the part by what is still hidden. With len 100 and shown 40,
    // dstLen is 160, so the 40-pixel source is drawn four times larger and the visible 40 pixels
    // show only its first 10. At shown == len the scale falls back to 1.
    const int dstLen = 2 * len - shown;
    // Kept at least 1 so the source rectangle never has zero size. When shown is 0 the visible
    // strip is empty and ZoomInto draws nothing.
    const int srcLen = std::max(1, shown);
    switch (*anchor) {
    case Anchor::Far:
        return {start + len - shown, shown, start, srcLen, start + len - shown, dstLen};
    case Anchor::Near:
        // Mirror of Far: the destination ends at the visible strip's far edge, and the source is
        // the part's last srcLen pixels.
        return {start, shown, start + len - srcLen, srcLen, start + shown - dstLen, dstLen};
    case Anchor::Middle:
    case Anchor::Ends:
        break;
    }
    // Middle and Ends both centre the visible strip, the source and the destination within the
    // part.
    const int v0 = start + (len - shown) / 2;
    return {v0, shown, start + (len - srcLen) / 2, srcLen, start + (len - dstLen) / 2, dstLen};
}

void ZoomInto(const TEffectArgs& a, const AxisZoom& x, const AxisZoom& y)
{
    // An empty strip on either axis means nothing would appear, so the stretch is skipped.
    if (x.visLen <= 0 || y.visLen <= 0)
        return;
    // The third rectangle carries both axes' visible strips, the piece of the oversized
    // destination meant to appear.
    blit::Stretch(a.screen, QRect(x.dst0, y.dst0, x.dstLen, y.dstLen), a.picture,
                  QRect(x.src0, y.src0, x.srcLen, y.srcLen), QRect(x.vis0, y.vis0, x.visLen, y.visLen));
}

} // namespace

void ExpandFromSide(const TEffectArgs& a, Side side)
{
    switch (side) {
    // The whole new picture is squeezed into a band a.X wide against the named side; Top and
    // Bottom use a band a.Y high instead.
    case Side::Right: StretchWholeInto(a, QRect(a.W - a.X, 0, a.X, a.H)); break;
    case Side::Left: StretchWholeInto(a, QRect(0, 0, a.X, a.H)); break;
    case Side::Bottom: StretchWholeInto(a, QRect(0, a.H - a.Y, a.W, a.Y)); break;
    case Side::Top: StretchWholeInto(a, QRect(0, 0, a.W, a.Y)); break;
    }
}

void ExpandFromCorner(const TEffectArgs& a, Corner corner)
{
    const bool right = corner == Corner::TopRight || corner == Corner::BottomRight;
    const bool bottom = corner == Corner::BottomLeft || corner == Corner::BottomRight;
    // The a.X by a.Y target keeps one corner fixed on the chosen corner of the screen.
    StretchWholeInto(a, QRect(right ? a.W - a.X : 0, bottom ? a.H - a.Y : 0, a.X, a.Y));
}

void ExpandOutFromMiddle(const TEffectArgs& a, Axis axis)
{
    if (axis == Axis::Vertical)
        StretchWholeInto(a, QRect((a.W - a.X) / 2, 0, a.X, a.H));
    else
        StretchWholeInto(a, QRect(0, (a.H - a.Y) / 2, a.W, a.Y));
}

void ExpandOutFromCentre(const TEffectArgs& a)
{
    StretchWholeInto(a, QRect((a.W - a.X) / 2, (a.H - a.Y) / 2, a.X, a.Y));
}

void ExpandIn(const TEffectArgs& a, std::optional<Anchor> x, std::optional<Anchor> y)
{
    // An axis without an anchor is given its full length, so ZoomAxis leaves that axis
    // unmagnified.
    ZoomInto(a, ZoomAxis(0, a.W, x ? a.X : a.W, x), ZoomAxis(0, a.H, y ? a.Y : a.H, y));
}

void ExpandInHalves(const TEffectArgs& a, Axis axis)
{
    // Each half enters from its own outer edge.
    if (axis == Axis::Vertical) {
        // With an odd size the second half gets the extra pixel (W 101 gives 50 and 51). a.X is
        // split the same way, so the two shown widths add up to a.X.
        const int half = a.W / 2;
        const AxisZoom full = ZoomAxis(0, a.H, a.H, std::nullopt);
        ZoomInto(a, ZoomAxis(0, half, a.X / 2, Anchor::Near), full);
        ZoomInto(a, ZoomAxis(half, a.W - half, a.X - a.X / 2, Anchor::Far), full);
    } else {
        const int half = a.H / 2;
        const AxisZoom full = ZoomAxis(0, a.W, a.W, std::nullopt);
        ZoomInto(a, full, ZoomAxis(0, half, a.Y / 2, Anchor::Near));
        ZoomInto(a, full, ZoomAxis(half, a.H - half, a.Y - a.Y / 2, Anchor::Far));
    }
}

void QuartersExpandToMiddle(const TEffectArgs& a)
{
    // Each quarter pairs one half from each axis, so all four enter from their outer edges towards
    // the middle.
    const int hw = a.W / 2, hh = a.H / 2;
    const AxisZoom left = ZoomAxis(0, hw, a.X / 2, Anchor::Near);
    const AxisZoom right = ZoomAxis(hw, a.W - hw, a.X - a.X / 2, Anchor::Far);
    const AxisZoom top = ZoomAxis(0, hh, a.Y / 2, Anchor::Near);
    const AxisZoom bottom = ZoomAxis(hh, a.H - hh, a.Y - a.Y / 2, Anchor::Far);
    ZoomInto(a, left, top);
    ZoomInto(a, right, top);
    ZoomInto(a, left, bottom);
    ZoomInto(a, right, bottom);
}

void AppearAndContract(const TEffectArgs& a, std::optional<Corner> corner)
{
    // The source window is at least 1 by 1, so a.X or a.Y of 0 still has a pixel to enlarge. As
    // they grow, a larger piece of the new picture is stretched over the whole screen.
    const int w = std::max(1, a.X), h = std::max(1, a.Y);
    int x = (a.W - w) / 2, y = (a.H - h) / 2;
    if (corner) {
        // A corner pins the window to that corner instead of the centre.
        x = (*corner == Corner::TopLeft || *corner == Corner::BottomLeft) ? 0 : a.W - w;
        y = (*corner == Corner::TopLeft || *corner == Corner::TopRight) ? 0 : a.H - h;
    }
    blit::Stretch(a.screen, Whole(a), a.picture, QRect(x, y, w, h));
}

} // namespace photos::effects
