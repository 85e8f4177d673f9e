// The table of transition effects: style number -> name and procedure.
#include "photos/transitions/EffectFamilies.h"
#include "photos/transitions/MulDiv.h"

#include <array>

namespace photos {
namespace {
using namespace effects;
using A = const TEffectArgs&;
// One-letter aliases keep each table row on one line: N, F, M and E are Anchor::Near, Far, Middle
// and Ends. In a bar set such as {N, F} the first is the even bars' anchor and the second the odd
// bars', so "Bars left then right" grows even bars from the near end and odd bars from the far
// end.
constexpr auto N = Anchor::Near;
constexpr auto F = Anchor::Far;
constexpr auto M = Anchor::Middle;
constexpr auto E = Anchor::Ends;
// H and V are the two Axis values; which one an effect takes is fixed per row, e.g. "Bars in from
// right" passes H while "Expand out from middle" passes V.
constexpr auto H = Axis::Horizontal;
constexpr auto V = Axis::Vertical;

// Entry i is style i + 1. The names are the ones users and settings know,
// spelled exactly as they always were.
const std::array<TTransitionEffect, kEffectCount> kEffects = {{
    {"Expand from right", [](A a) { ExpandFromSide(a, Side::Right); }},
    {"Expand from left", [](A a) { ExpandFromSide(a, Side::Left); }},
    {"Slide in from right", [](A a) { SlideInFromSide(a, Side::Right); }},
    {"Slide in from left", [](A a) { SlideInFromSide(a, Side::Left); }},
    {"Reveal from left", [](A a) { RevealFromSide(a, Side::Left); }},
    {"Reveal from right", [](A a) { RevealFromSide(a, Side::Right); }},
    {"Expand in from right", [](A a) { ExpandIn(a, F, std::nullopt); }},
    {"Expand in from left", [](A a) { ExpandIn(a, N, std::nullopt); }},
    {"Expand in to middle", [](A a) { ExpandIn(a, M, std::nullopt); }},
    {"Expand out from middle", [](A a) { ExpandOutFromMiddle(a, V); }},
    {"Reveal out from middle", [](A a) { RevealOutFromMiddle(a, V); }},
    {"Reveal in from sides", [](A a) { RevealInFromSides(a); }},
    {"Expand in from sides", [](A a) { ExpandInHalves(a, V); }},
    {"Unroll from left", [](A a) { Unroll(a, Side::Left); }},
    {"Unroll from right", [](A a) { Unroll(a, Side::Right); }},
    {"Build up from right", [](A a) { BuildUp(a, Side::Right); }},
    {"Build up from left", [](A a) { BuildUp(a, Side::Left); }},
    {"Expand from bottom", [](A a) { ExpandFromSide(a, Side::Bottom); }},
    {"Expand from top", [](A a) { ExpandFromSide(a, Side::Top); }},
    {"Slide in from bottom", [](A a) { SlideInFromSide(a, Side::Bottom); }},
    {"Slide in from top", [](A a) { SlideInFromSide(a, Side::Top); }},
    {"Reveal from top", [](A a) { RevealFromSide(a, Side::Top); }},
    {"Reveal from bottom", [](A a) { RevealFromSide(a, Side::Bottom); }},
    {"Expand in from bottom", [](A a) { ExpandIn(a, std::nullopt, F); }},
    {"Expand in from top", [](A a) { ExpandIn(a, std::nullopt, N); }},
    {"Expand in to middle (horizontal)", [](A a) { ExpandIn(a, std::nullopt, M); }},
    {"Expand out from middle (horizontal)", [](A a) { ExpandOutFromMiddle(a, H); }},
    {"Reveal from middle (horizontal)", [](A a) { RevealOutFromMiddle(a, H); }},
    {"Slide in from top and bottom", [](A a) { SlideInFromTopAndBottom(a); }},
    {"Expand in from top and bottom", [](A a) { ExpandInHalves(a, H); }},
    {"Unroll from top", [](A a) { Unroll(a, Side::Top); }},
    {"Unroll from bottom", [](A a) { Unroll(a, Side::Bottom); }},
    // 33 and 34 belong with the Build up pair above them, whatever their names say.
    {"Expand from bottom", [](A a) { BuildUp(a, Side::Bottom); }},
    {"Expand in from top", [](A a) { BuildUp(a, Side::Top); }},
    {"Expand from bottom right", [](A a) { ExpandFromCorner(a, Corner::BottomRight); }},
    {"Expand from top right", [](A a) { ExpandFromCorner(a, Corner::TopRight); }},
    {"Expand from top left", [](A a) { ExpandFromCorner(a, Corner::TopLeft); }},
    {"Expand from bottom left", [](A a) { ExpandFromCorner(a, Corner::BottomLeft); }},
    {"Slide in from bottom right", [](A a) { SlideInFromCorner(a, Corner::BottomRight); }},
    {"Slide in from top right", [](A a) { SlideInFromCorner(a, Corner::TopRight); }},
    {"Slide in from top left", [](A a) { SlideInFromCorner(a, Corner::TopLeft); }},
    {"Slide in from bottom left", [](A a) { SlideInFromCorner(a, Corner::BottomLeft); }},
    {"Reveal from top left", [](A a) { RevealFromCorner(a, Corner::TopLeft); }},
    {"Reveal from bottom left", [](A a) { RevealFromCorner(a, Corner::BottomLeft); }},
    {"Reveal from bottom right", [](A a) { RevealFromCorner(a, Corner::BottomRight); }},
    {"Reveal from top right", [](A a) { RevealFromCorner(a, Corner::TopRight); }},
    {"Appear and Contract to top left", [](A a) { AppearAndContract(a, Corner::TopLeft); }},
    {"Appear and Contract to bottom left", [](A a) { AppearAndContract(a, Corner::BottomLeft); }},
    {"Appear and Contract to bottom right", [](A a) { AppearAndContract(a, Corner::BottomRight); }},
    {"Appear and Contract to top right", [](A a) { AppearAndContract(a, Corner::TopRight); }},
    {"Appear and Contract to middle", [](A a) { AppearAndContract(a, std::nullopt); }},
    {"Expand out from centre", [](A a) { ExpandOutFromCentre(a); }},
    {"Reveal out from centre", [](A a) { RevealOutFromCentre(a); }},
    {"Reveal in to centre", [](A a) { RevealInToCentre(a); }},
    {"Quarters Reveal in to middle", [](A a) { QuartersRevealInToMiddle(a); }},
    {"Quarters Expand to middle", [](A a) { QuartersExpandToMiddle(a); }},
    {"Quarters Slide in to middle", [](A a) { QuartersSlideInToMiddle(a); }},
    {"Curved Reveal from left", [](A a) { CurvedRevealFromSide(a, Side::Left); }},
    {"Curved Reveal from right", [](A a) { CurvedRevealFromSide(a, Side::Right); }},
    {"Bars in from right", [](A a) { Bars(a, H, {F, F}); }},
    {"Bars in from left", [](A a) { Bars(a, H, {N, N}); }},
    {"Bars left then right", [](A a) { Bars(a, H, {N, F}); }},
    {"Bars right then left", [](A a) { Bars(a, H, {F, N}); }},
    {"Bars from both sides", [](A a) { Bars(a, H, {E, E}); }},
    {"Uneven shred from right", [](A a) { UnevenShred(a, F, std::nullopt); }},
    {"Uneven shred from left", [](A a) { UnevenShred(a, N, std::nullopt); }},
    {"Uneven shred out from middle (horizontal)", [](A a) { UnevenShred(a, M, std::nullopt); }},
    {"Uneven shred in to middle (horizontal)", [](A a) { UnevenShred(a, E, std::nullopt); }},
    {"Curved Reveal from top", [](A a) { CurvedRevealFromSide(a, Side::Top); }},
    {"Curved Reveal from bottom", [](A a) { CurvedRevealFromSide(a, Side::Bottom); }},
    {"Bars from bottom", [](A a) { Bars(a, V, {F, F}); }},
    {"Bars from top", [](A a) { Bars(a, V, {N, N}); }},
    {"Bars top then bottom", [](A a) { Bars(a, V, {N, F}); }},
    {"Bars bottom then top", [](A a) { Bars(a, V, {F, N}); }},
    {"Bars from top and bottom", [](A a) { Bars(a, V, {E, E}); }},
    {"Unven shred from bottom", [](A a) { UnevenShred(a, std::nullopt, F); }},
    {"Uneven shred from top", [](A a) { UnevenShred(a, std::nullopt, N); }},
    {"Uneven shred from horizon", [](A a) { UnevenShred(a, std::nullopt, M); }},
    {"Uneven shred in to horizon", [](A a) { UnevenShred(a, std::nullopt, E); }},
    {"Curved reveal from top left", [](A a) { CurvedRevealFromCorner(a, Corner::TopLeft); }},
    {"Curved reveal from top right", [](A a) { CurvedRevealFromCorner(a, Corner::TopRight); }},
    {"Curved reveal from bottom left", [](A a) { CurvedRevealFromCorner(a, Corner::BottomLeft); }},
    {"Curved reveal from bottom right", [](A a) { CurvedRevealFromCorner(a, Corner::BottomRight); }},
    {"Elliptic reveal out from centre", [](A a) { EllipticReveal(a, true); }},
    {"Elliptic reveal in to centre", [](A a) { EllipticReveal(a, false); }},
    {"Criss Cross reveal from bottom right", [](A a) { CrissCross(a, {F, F}, {F, F}); }},
    {"Criss Cross reveal from top right", [](A a) { CrissCross(a, {F, F}, {N, N}); }},
    {"Criss Cross reveal from bottom left", [](A a) { CrissCross(a, {N, N}, {F, F}); }},
    {"Criss Cross reveal from top left", [](A a) { CrissCross(a, {N, N}, {N, N}); }},
    {"Criss Cross reveal bounce from top left", [](A a) { CrissCrossBounce(a, N, N); }},
    {"Criss Cross reveal bounce from bottom left", [](A a) { CrissCrossBounce(a, N, F); }},
    {"Criss Cross reveal bounce from top right", [](A a) { CrissCrossBounce(a, F, N); }},
    {"Criss Cross reveal bounce from bottom right", [](A a) { CrissCrossBounce(a, F, F); }},
    {"Criss Cross reveal from right top and bottom", [](A a) { CrissCross(a, {F, F}, {E, E}); }},
    {"Criss Cross reveal from left top and bottom", [](A a) { CrissCross(a, {N, N}, {E, E}); }},
    {"Criss Cross reveal from left right and bottom", [](A a) { CrissCross(a, {E, E}, {F, F}); }},
    {"Criss Cross reveal from left right and top", [](A a) { CrissCross(a, {E, E}, {N, N}); }},
    {"Criss Cross reveal from top left right and bottom", [](A a) { CrissCross(a, {E, E}, {E, E}); }},
    {"Criss Cross reveal from bottom left top right", [](A a) { CrissCross(a, {N, F}, {F, N}); }},
    {"Uneven shred from bottom and right", [](A a) { UnevenShred(a, F, F); }},
    {"Uneven shred from top and right", [](A a) { UnevenShred(a, F, N); }},
    {"Uneven shred from bottom and left", [](A a) { UnevenShred(a, N, F); }},
    {"Uneven shred from top and left", [](A a) { UnevenShred(a, N, N); }},
    {"Uneven shred from horizon and right", [](A a) { UnevenShred(a, F, M); }},
    {"Uneven shred from horizon and left", [](A a) { UnevenShred(a, N, M); }},
    {"Uneven shred from bottom and vert middle", [](A a) { UnevenShred(a, M, F); }},
    {"Uneven shred from top and vert middle", [](A a) { UnevenShred(a, M, N); }},
    {"Uneven shred from centre", [](A a) { UnevenShred(a, M, M); }},
    {"Uneven shred to centre", [](A a) { UnevenShred(a, E, E); }},
    {"Reveal diagonal from top left", [](A a) { RevealDiagonal(a, Corner::TopLeft); }},
    {"Reveal diagonal from top right", [](A a) { RevealDiagonal(a, Corner::TopRight); }},
    {"Reveal diagonal from bottom left", [](A a) { RevealDiagonal(a, Corner::BottomLeft); }},
    {"Reveal diagonal from bottom right", [](A a) { RevealDiagonal(a, Corner::BottomRight); }},
    {"Diagonal sweep from top left bottom right anticlockwise", [](A a) { DiagonalSweep(a, false); }},
    {"Diagonal sweep from top left bottom right clockwise", [](A a) { DiagonalSweep(a, true); }},
    {"Starburst clockwise from center", [](A a) { Starburst(a, true); }},
    {"Starburst anticlockwise from center", [](A a) { Starburst(a, false); }},
    {"Triangular shred", [](A a) { TriangularShred(a); }},
    {"Fade", [](A a) { Fade(a); }},
    {"Pivot from top left", [](A a) { Pivot(a, Corner::TopLeft); }},
    {"Pivot from bottom left", [](A a) { Pivot(a, Corner::BottomLeft); }},
    {"Pivot from top right", [](A a) { Pivot(a, Corner::TopRight); }},
    {"Pivot from bottom right", [](A a) { Pivot(a, Corner::BottomRight); }},
    {"Speckle appear from right", [](A a) { SpeckleAppear(a, Side::Right); }},
    {"Speckle appear from left", [](A a) { SpeckleAppear(a, Side::Left); }},
    {"Speckle appear from bottom", [](A a) { SpeckleAppear(a, Side::Bottom); }},
    {"Speckle appear from top", [](A a) { SpeckleAppear(a, Side::Top); }},
    {"Random squares appear", [](A a) { RandomSquaresAppear(a); }},
    {"Push right", [](A a) { Push(a, Side::Right, false); }},
    {"Push left", [](A a) { Push(a, Side::Left, false); }},
    {"Push and squeeze right", [](A a) { Push(a, Side::Right, true); }},
    {"Push and squeeze left", [](A a) { Push(a, Side::Left, true); }},
    {"Push down", [](A a) { Push(a, Side::Bottom, false); }},
    {"Push up", [](A a) { Push(a, Side::Top, false); }},
    {"Push and sqeeze down", [](A a) { Push(a, Side::Bottom, true); }},
    {"Push and sqeeze up", [](A a) { Push(a, Side::Top, true); }},
    {"Blind vertically", [](A a) { BlindVertically(a); }},
    {"Blind horizontally", [](A a) { BlindHorizontally(a); }},
    {"Uneven blind from left", [](A a) { UnevenBlind(a, Side::Left); }},
    {"Uneven blind from right", [](A a) { UnevenBlind(a, Side::Right); }},
    {"Uneven blind from top", [](A a) { UnevenBlind(a, Side::Top); }},
    {"Uneven blind from bottom", [](A a) { UnevenBlind(a, Side::Bottom); }},
    {"Rectangular shred", [](A a) { RectangularShred(a); }},
    {"Sweep clockwise", [](A a) { Sweep(a, true); }},
    {"Sweep anticlockwise", [](A a) { Sweep(a, false); }},
    {"Rectangles apear from left and disapear to right", [](A a) { RectanglesAcross(a, Side::Left); }},
    {"Rectangles apear from right and disapear to left", [](A a) { RectanglesAcross(a, Side::Right); }},
    {"Rectangles apear from up and disapear to bottom", [](A a) { RectanglesAcross(a, Side::Top); }},
    {"Rectangles apear from bottom and disapear to up", [](A a) { RectanglesAcross(a, Side::Bottom); }},
    {"Rotational rectangle in center", [](A a) { RotationalRectangle(a); }},
    {"Rotational star in center", [](A a) { RotationalStar(a); }},
    {"Spiral rectangle", [](A a) { SpiralRectangle(a); }},
    {"Circular shred", [](A a) { CircularShred(a); }},
    {"Reveal V from left", [](A a) { RevealV(a, Side::Left); }},
    {"Reveal V from right", [](A a) { RevealV(a, Side::Right); }},
    {"Reveal V from top", [](A a) { RevealV(a, Side::Top); }},
    {"Reveal V from bottom", [](A a) { RevealV(a, Side::Bottom); }},
    {"Bow Tie Horizontal", [](A a) { BowTie(a, H); }},
    {"Bow Tie Vertical", [](A a) { BowTie(a, V); }},
    {"Diagonal Cross In", [](A a) { DiagonalCross(a, false); }},
    {"Diagonal Cross Out", [](A a) { DiagonalCross(a, true); }},
    {"Zigzag Horizontal", [](A a) { Zigzag(a, H); }},
    {"Zigzag Vertical", [](A a) { Zigzag(a, V); }},
    {"Diamond shred", [](A a) { DiamondShred(a); }},
    {"Reveal diamond out from centre", [](A a) { RevealDiamond(a, true); }},
    {"Reveal diamond in to centre", [](A a) { RevealDiamond(a, false); }},
    {"Diagonal Box Out", [](A a) { DiagonalBoxOut(a); }},
    {"Pixelate", [](A a) { Pixelate(a); }},
    {"Dissolve", [](A a) { Dissolve(a); }},
    {"Random Bars Horizontal", [](A a) { RandomBars(a, H); }},
    {"Random Bars Vertical", [](A a) { RandomBars(a, V); }},
    {"Channel Mix", [](A a) { ChannelMix(a); }},
    {"Slide out from right", [](A a) { SlideOut(a, Side::Right); }},
    {"Slide out from left", [](A a) { SlideOut(a, Side::Left); }},
    {"Slide out from bottom", [](A a) { SlideOut(a, Side::Bottom); }},
    {"Slide out from top", [](A a) { SlideOut(a, Side::Top); }},
}};

} // namespace

// Looks a style up by number. The table is zero-based, so style 1 is kEffects[0] ("Expand from
// right") and style kEffectCount is the last row.
const TTransitionEffect* TransitionEffect(int style)
{
    // Zero (the Custom style), negatives and numbers past the table have no procedure; callers get
    // nullptr and must check it before calling through.
    if (style < 1 || style > kEffectCount)
        return nullptr;
    // style - 1 is at least 0 here, so the conversion to size_t cannot wrap.
    return &kEffects[static_cast<std::size_t>(style - 1)];
}

// Gives the name kept for a style: 0 gives the fixed word Custom, a table style its row's name,
// and any other number an empty string.
QString StyleNameOf(int style)
{
    // Tested before the lookup because TransitionEffect rejects 0; Custom has no table row yet
    // still round-trips through StyleByName.
    if (style == 0)
        return QStringLiteral("Custom");
    const TTransitionEffect* e = TransitionEffect(style);
    // The table names are ASCII literals, so reading them as Latin-1 yields the same text.
    return e ? QString::fromLatin1(e->name) : QString();
}

// Reverse of StyleNameOf, ignoring letter case. The scan stops at the first matching row, so a
// name used twice maps to its lower style: "Expand from bottom" is style 18 and also the name of
// 33, and this returns 18; "Expand in from top" likewise returns 25, never 34.
int StyleByName(const QString& name)
{
    // Custom is tested before the table so that 0 comes back for it in any letter case, matching
    // StyleNameOf(0).
    if (name.compare(QLatin1String("Custom"), Qt::CaseInsensitive) == 0)
        return 0;
    // The loop counts styles from 1 rather than indices, so the value returned is already the
    // style number.
    for (int style = 1; style <= kEffectCount; ++style)
        if (name.compare(QLatin1String(kEffects[static_cast<std::size_t>(style - 1)].name), Qt::CaseInsensitive) == 0)
            return style;
    // -1 stays apart from 0, so an unrecognised name is never taken for Custom.
    return -1;
}

// Turns a progress percentage into the width X and height Y of a rectangle with the bitmap's
// proportions: the longer side is scaled by progress / 100 and the shorter one is derived from it,
// which keeps the shape fixed at every step.
void ProgressExtents(int W, int H, int progress, int& X, int& Y)
{
    // Empty or negative sizes give no extent and keep the later divisions by W or H from dividing
    // by zero.
    if (W <= 0 || H <= 0) {
        X = Y = 0;
    } else if (H > W) {
        Y = MulDiv(H, progress, 100);
        X = MulDiv(Y, W, H);
    } else {
        // Landscape and square: the width leads. Example W = 1920, H = 1080, progress 50: X = 1920
        // * 50 / 100 = 960, then Y = 960 * 1080 / 1920 = 540.
        X = MulDiv(W, progress, 100);
        Y = MulDiv(X, H, W);
    }
}

// Derives a seed from the bitmap's identity rather than its pixels, so the cost does not depend on
// the picture's size.
std::uint32_t TransitionSeed(const QImage& picture)
{
    // The bitmap's serial number stands in for a handle: fixed while the
    // picture bitmap of one transition lives (drawing on it leaves it alone),
    // different for the next one.
    const auto serial = static_cast<std::uint64_t>(picture.cacheKey()) >> 32;
    // QImage::cacheKey keeps the serial number in its upper 32 bits, which the shift isolates. The
    // product wraps modulo 2^64 and only its low 32 bits are kept; because the multiplier is odd,
    // that is one-to-one on the serial's low 32 bits, so two bitmaps whose serials differ there
    // never share a seed.
    return static_cast<std::uint32_t>(serial * 2654435761u);
}

} // namespace photos
