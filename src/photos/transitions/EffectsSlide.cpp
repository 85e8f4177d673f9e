// Slide in, Push and Slide out: unscaled pictures moved across the frame.
#include "photos/transitions/Blit.h"
#include "photos/transitions/EffectFamilies.h"

namespace photos::effects {

// X and Y are the width and height uncovered so far; the picture is copied unscaled and slides in
// with its far edge leading. With W = 100 and X = 30 from the right, picture columns 0..29 land on
// screen columns 70..99.
void SlideInFromSide(const TEffectArgs& a, Side side)
{
    const int W = a.W, H = a.H, X = a.X, Y = a.Y;
    switch (side) {
    case Side::Right: blit::Copy(a.screen, W - X, 0, a.picture, 0, 0, X, H); break;
    case Side::Left: blit::Copy(a.screen, 0, 0, a.picture, W - X, 0, X, H); break;
    case Side::Bottom: blit::Copy(a.screen, 0, H - Y, a.picture, 0, 0, W, Y); break;
    case Side::Top: blit::Copy(a.screen, 0, 0, a.picture, 0, H - Y, W, Y); break;
    }
}

// The copied block is the X by Y corner of the picture opposite the entry corner. From the top
// left, the picture's bottom right corner shows first.
void SlideInFromCorner(const TEffectArgs& a, Corner corner)
{
    const bool right = corner == Corner::TopRight || corner == Corner::BottomRight;
    const bool bottom = corner == Corner::BottomLeft || corner == Corner::BottomRight;
    blit::Copy(a.screen, right ? a.W - a.X : 0, bottom ? a.H - a.Y : 0, a.picture, right ? 0 : a.W - a.X,
               bottom ? 0 : a.H - a.Y, a.X, a.Y);
}

void SlideInFromTopAndBottom(const TEffectArgs& a)
{
    // The top half comes down from the top edge, the bottom half up from the bottom.
    const int half = a.H / 2, top = a.Y / 2, bottom = a.Y - top;
    // The picture's rows half - top up to half - 1 go to the screen's top, so its middle line
    // leads. With H = 100 and Y = 30, source rows 35..49 land at 0..14 and source rows 50..64 at
    // 85..99.
    blit::Copy(a.screen, 0, 0, a.picture, 0, half - top, a.W, top);
    blit::Copy(a.screen, 0, a.H - bottom, a.picture, 0, half, a.W, bottom);
}

void QuartersSlideInToMiddle(const TEffectArgs& a)
{
    const int hw = a.W / 2, hh = a.H / 2;
    // The left and top shares round down and the right and bottom take the remainder, so each pair
    // adds up to X or Y exactly.
    const int l = a.X / 2, r = a.X - l, t = a.Y / 2, b = a.Y - t;
    // Each quarter enters from its outer corner, leading with its inner corner.
    blit::Copy(a.screen, 0, 0, a.picture, hw - l, hh - t, l, t);
    blit::Copy(a.screen, a.W - r, 0, a.picture, hw, hh - t, r, t);
    blit::Copy(a.screen, 0, a.H - b, a.picture, hw - l, hh, l, b);
    blit::Copy(a.screen, a.W - r, a.H - b, a.picture, hw, hh, r, b);
}

void Push(const TEffectArgs& a, Side towards, bool squeeze)
{
    const int W = a.W, H = a.H, X = a.X, Y = a.Y;
    const QRect whole(0, 0, W, H);
    // For every side the old content is handled first, then the picture's strip is copied into the
    // space freed. In the other order, the move or stretch would carry the new pixels along with
    // the old. With squeeze, the whole current screen is scaled into the part left over instead of
    // shifted.
    switch (towards) {
    case Side::Right:
        if (squeeze)
            blit::Stretch(a.screen, QRect(X, 0, W - X, H), a.screen, whole);
        else
            blit::Move(a.screen, 0, 0, W - X, H, X, 0);
        blit::Copy(a.screen, 0, 0, a.picture, W - X, 0, X, H);
        break;
    case Side::Left:
        if (squeeze)
            blit::Stretch(a.screen, QRect(0, 0, W - X, H), a.screen, whole);
        else
            blit::Move(a.screen, X, 0, W - X, H, 0, 0);
        blit::Copy(a.screen, W - X, 0, a.picture, 0, 0, X, H);
        break;
    case Side::Bottom:
        if (squeeze)
            blit::Stretch(a.screen, QRect(0, Y, W, H - Y), a.screen, whole);
        else
            blit::Move(a.screen, 0, 0, W, H - Y, 0, Y);
        blit::Copy(a.screen, 0, 0, a.picture, 0, H - Y, W, Y);
        break;
    case Side::Top:
        if (squeeze)
            blit::Stretch(a.screen, QRect(0, 0, W, H - Y), a.screen, whole);
        else
            blit::Move(a.screen, 0, Y, W, H - Y, 0, 0);
        blit::Copy(a.screen, 0, H - Y, a.picture, 0, 0, W, Y);
        break;
    }
}

void SlideOut(const TEffectArgs& a, Side towards)
{
    const int W = a.W, H = a.H, X = a.X, Y = a.Y;
    // The old content moves off by X or Y, and the freed strip shows the picture at its own place,
    // not moved. Towards the right, picture columns 0..X-1 appear at screen columns 0..X-1.
    switch (towards) {
    case Side::Right:
        blit::Move(a.screen, 0, 0, W - X, H, X, 0);
        blit::Copy(a.screen, 0, 0, a.picture, 0, 0, X, H);
        break;
    case Side::Left:
        blit::Move(a.screen, X, 0, W - X, H, 0, 0);
        blit::Copy(a.screen, W - X, 0, a.picture, W - X, 0, X, H);
        break;
    case Side::Bottom:
        blit::Move(a.screen, 0, 0, W, H - Y, 0, Y);
        blit::Copy(a.screen, 0, 0, a.picture, 0, 0, W, Y);
        break;
    case Side::Top:
        blit::Move(a.screen, 0, Y, W, H - Y, 0, 0);
        blit::Copy(a.screen, 0, H - Y, a.picture, 0, H - Y, W, Y);
        break;
    }
}

} // namespace photos::effects
