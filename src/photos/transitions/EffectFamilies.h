#pragma once
#include "photos/transitions/TransitionEffects.h"

#include <optional>

// The effect families behind the table. Each family draws with one means and
// takes the edge, corner, axis or centre that a member's name asks for.
namespace photos::effects {

enum class Side { Left, Right, Top, Bottom };
enum class Corner { TopLeft, TopRight, BottomLeft, BottomRight };
enum class Axis { Horizontal, Vertical };

// Where a growing strip sits along one axis: at the near end (left or top),
// the far end, in the middle, or at both ends at once.
enum class Anchor { Near, Far, Middle, Ends };

// Expand: the whole new picture stretched into a growing rectangle.
void ExpandFromSide(const TEffectArgs& a, Side side);
void ExpandFromCorner(const TEffectArgs& a, Corner corner);
void ExpandOutFromMiddle(const TEffectArgs& a, Axis axis);
void ExpandOutFromCentre(const TEffectArgs& a);

// Expand in: a magnified part of the new picture that shrinks into place.
// Each axis has an anchor for its growing strip (or none: full length).
void ExpandIn(const TEffectArgs& a, std::optional<Anchor> x, std::optional<Anchor> y);
void ExpandInHalves(const TEffectArgs& a, Axis axis);
void QuartersExpandToMiddle(const TEffectArgs& a);
void AppearAndContract(const TEffectArgs& a, std::optional<Corner> corner); // none: middle

// Slide in, push and slide out: unscaled pictures moved across.
void SlideInFromSide(const TEffectArgs& a, Side side);
void SlideInFromCorner(const TEffectArgs& a, Corner corner);
void SlideInFromTopAndBottom(const TEffectArgs& a);
void QuartersSlideInToMiddle(const TEffectArgs& a);
void Push(const TEffectArgs& a, Side towards, bool squeeze);
void SlideOut(const TEffectArgs& a, Side towards);

// Reveal: the new picture uncovered in place.
void RevealFromSide(const TEffectArgs& a, Side side);
void RevealFromCorner(const TEffectArgs& a, Corner corner);
void RevealOutFromMiddle(const TEffectArgs& a, Axis axis);
void RevealInFromSides(const TEffectArgs& a);
void RevealOutFromCentre(const TEffectArgs& a);
void RevealInToCentre(const TEffectArgs& a);
void QuartersRevealInToMiddle(const TEffectArgs& a);
void Unroll(const TEffectArgs& a, Side from);
void BuildUp(const TEffectArgs& a, Side from);
void CurvedRevealFromSide(const TEffectArgs& a, Side side);
void CurvedRevealFromCorner(const TEffectArgs& a, Corner corner);
void EllipticReveal(const TEffectArgs& a, bool outFromCentre);

// Bars and criss cross: bars min(W, H) div 50 + 1 thick. Near/Far/Ends say
// where each bar grows from; even and odd bars may differ.
struct BarSet {
    Anchor even, odd;
};
void Bars(const TEffectArgs& a, Axis axis, BarSet set);
void CrissCross(const TEffectArgs& a, BarSet rows, BarSet columns);
void CrissCrossBounce(const TEffectArgs& a, Anchor rowsFirst, Anchor columnsFirst);

// Uneven shred: thin strips whose length flickers around the progress extent.
// Middle grows out from the middle line, Ends grows in from both edges.
void UnevenShred(const TEffectArgs& a, std::optional<Anchor> rows, std::optional<Anchor> columns);
void SpeckleAppear(const TEffectArgs& a, Side from);

// Blinds, uneven blinds, rectangles.
void BlindVertically(const TEffectArgs& a);
void BlindHorizontally(const TEffectArgs& a);
void UnevenBlind(const TEffectArgs& a, Side from);
void RectanglesAcross(const TEffectArgs& a, Side from);

// Grid shreds: shapes growing in every cell of a grid.
void RandomSquaresAppear(const TEffectArgs& a);
void CircularShred(const TEffectArgs& a);
void RectangularShred(const TEffectArgs& a);
void TriangularShred(const TEffectArgs& a);
void DiamondShred(const TEffectArgs& a);

// Polygon reveals, sweeps and rotating shapes.
void RevealDiagonal(const TEffectArgs& a, Corner from);
void DiagonalSweep(const TEffectArgs& a, bool clockwise);
void Starburst(const TEffectArgs& a, bool clockwise);
void RevealV(const TEffectArgs& a, Side from);
void BowTie(const TEffectArgs& a, Axis axis);
void DiagonalCross(const TEffectArgs& a, bool out);
void Zigzag(const TEffectArgs& a, Axis axis);
void RevealDiamond(const TEffectArgs& a, bool outFromCentre);
void DiagonalBoxOut(const TEffectArgs& a);
void Sweep(const TEffectArgs& a, bool clockwise);
void RotationalRectangle(const TEffectArgs& a);
void RotationalStar(const TEffectArgs& a);
void SpiralRectangle(const TEffectArgs& a);

// Pixel effects.
void Pivot(const TEffectArgs& a, Corner hinge);
void Fade(const TEffectArgs& a);
void Pixelate(const TEffectArgs& a);
void Dissolve(const TEffectArgs& a);
void RandomBars(const TEffectArgs& a, Axis bars);
void ChannelMix(const TEffectArgs& a);

} // namespace photos::effects
