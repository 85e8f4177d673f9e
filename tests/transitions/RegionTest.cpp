// The rectangle list behind clipping regions and the span rasteriser.
#include "photos/transitions/ComplexRegion.h"
#include "photos/transitions/SpanRegion.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace photos;

TEST(ComplexRegion, GrowsBy500AndKeepsTheBoundingBox)
{
    TComplexRegion region;
    // An empty region has no rectangles and an inverted box: left is 2147483647 and right is
    // -2147483647. Any first Add then replaces both.
    EXPECT_EQ(region.Count(), 0);
    EXPECT_EQ(region.BoundsLeft(), 2147483647);
    EXPECT_EQ(region.BoundsRight(), -2147483647);
    // 501 rectangles, one more than the first block of 500, so storage must grow. Their bottoms
    // cycle through 20, 21 and 22.
    for (int i = 0; i < 501; ++i)
        region.Add(i, 10, i + 2, 20 + i % 3);
    // Negative coordinates stretch the box up and to the left of every earlier rectangle.
    region.Add(-5, -7, 0, 0);
    EXPECT_EQ(region.Count(), 502);
    // 502 rectangles need a capacity of 1000: growth happens in steps of 500.
    EXPECT_EQ(region.Capacity(), 1000);
    EXPECT_EQ(region.BoundsLeft(), -5);
    EXPECT_EQ(region.BoundsTop(), -7);
    // The last of the 501 rectangles ends at 500 + 2 = 502.
    EXPECT_EQ(region.BoundsRight(), 502);
    EXPECT_EQ(region.BoundsBottom(), 22);
    // Rectangles stay in the order they were added.
    EXPECT_EQ(region.Rects()[500].left, 500);

    // Builds a span region from the list, clipped to a 600 x 30 bitmap.
    const SpanRegion spans = region.CreateRegion(600, 30);
    const TComplexRegion::Header& h = region.BlockHeader();
    // The header mirrors the list: its count and bounds are the values checked above.
    EXPECT_EQ(h.size, 32u);
    EXPECT_EQ(h.type, 1u);
    EXPECT_EQ(h.count, 502u);
    EXPECT_EQ(h.left, -5);
    EXPECT_EQ(h.bottom, 22);
    // (0,10) is the top-left pixel of the first rectangle.
    EXPECT_TRUE(spans.Contains(0, 10));
    // Rectangle 500 has a bottom of 20 + 500 % 3 = 22, so row 19 is inside it.
    EXPECT_TRUE(spans.Contains(501, 19));
    // Right edges are exclusive: no rectangle covers x = 502.
    EXPECT_FALSE(spans.Contains(502, 15));
    // Row 9 is above every rectangle's top of 10.
    EXPECT_FALSE(spans.Contains(3, 9));

    // Clear releases the storage (capacity 0) and restores the inverted box.
    region.Clear();
    EXPECT_EQ(region.Count(), 0);
    EXPECT_EQ(region.Capacity(), 0);
    EXPECT_EQ(region.BoundsTop(), 2147483647);
    EXPECT_TRUE(region.CreateRegion(10, 10).IsEmpty());
}

TEST(SpanRegion, UnionsMergeAndClipToTheBitmap)
{
    SpanRegion r(10, 4);
    // Clipped to x 0..3 and y 0..1, which is 8 pixels.
    r.AddRect(-3, -2, 4, 2);
    // Clipped to x 4..9 and y 1..3, which is 18 pixels.
    r.AddRect(4, 1, 20, 9); // touches the first: row 1 becomes one span
    r.AddRect(2, 0, 3, 1);  // inside the first
    // The third rectangle adds nothing and the merge counts row 1 only once: 8 + 18 = 26.
    EXPECT_EQ(r.Area(), 4 * 2 + 6 * 3);
    EXPECT_TRUE(r.Contains(0, 0));
    EXPECT_FALSE(r.Contains(4, 0));
    EXPECT_TRUE(r.Contains(9, 3));
    // Inverts within the 10 x 4 bitmap, so the area becomes 40 - 26.
    r.Invert();
    EXPECT_EQ(r.Area(), 40 - 26);
    EXPECT_TRUE(r.Contains(4, 0));
    EXPECT_FALSE(r.Contains(0, 0));
}

TEST(SpanRegion, ShapesCoverThePixelsWhoseCentresTheyHold)
{
    // Triangle (0,0) (8,0) (0,8): pixel (x, y) is inside when x + y + 1 < 8.
    SpanRegion tri(10, 10);
    // Pixel (x, y) is tested at its centre (x + 0.5, y + 0.5). That centre lies inside when x + y
    // + 1 < 8.
    tri.AddPolygon({{0, 0}, {8, 0}, {0, 8}});
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(tri.Contains(x, y), x + y + 1 < 8) << x << "," << y;

    // Two triangles sharing a diagonal tile their square without gap or overlap.
    SpanRegion a(20, 20), b(20, 20);
    a.AddPolygon({{0, 0}, {20, 0}, {0, 20}});
    b.AddPolygon({{20, 0}, {20, 20}, {0, 20}});
    // The diagonal's pixels are counted exactly once between the two triangles.
    EXPECT_EQ(a.Area() + b.Area(), 400);
    // Adding the second triangle to the first fills the square with no gap.
    a.AddPolygon({{20, 0}, {20, 20}, {0, 20}});
    EXPECT_EQ(a.Area(), 400);

    SpanRegion circle(21, 21);
    // Centre (10.5, 10.5), radius 5.
    circle.AddEllipse(10.5, 10.5, 5, 5);
    // Pixel centre (10.5, 6.5) is 4 from the middle.
    EXPECT_TRUE(circle.Contains(10, 6));
    // Pixel centre (10.5, 5.5) lies exactly on the edge, and it is not included.
    EXPECT_FALSE(circle.Contains(10, 5));
    // Pixel centre (6.5, 6.5) is about 5.66 from the middle.
    EXPECT_FALSE(circle.Contains(6, 6));
    // The area should be near pi * 25, which is about 78.5, within 10.
    EXPECT_NEAR(circle.Area(), 3.14159 * 25, 10);

    // Round rectangle: corners cut, edges whole.
    SpanRegion rounded(40, 20);
    rounded.AddRoundRect(0, 0, 40, 20, 20, 20);
    // The corners are cut away, while the middles of the left and top edges stay.
    EXPECT_FALSE(rounded.Contains(0, 0));
    EXPECT_TRUE(rounded.Contains(0, 10));
    EXPECT_TRUE(rounded.Contains(20, 0));
    EXPECT_FALSE(rounded.Contains(39, 19));
}

TEST(SpanRegion, CopyThroughTouchesOnlyTheRegion)
{
    QImage screen(6, 3, QImage::Format_RGB32), picture(6, 3, QImage::Format_RGB32);
    screen.fill(0xff000000u);
    picture.fill(0xffffffffu);
    SpanRegion r(6, 3);
    // Covers row 1, columns 1..3.
    r.AddRect(1, 1, 4, 2);
    // Pixels outside the region must keep the screen's black.
    r.CopyThrough(screen, picture);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(screen.pixel(x, y), (y == 1 && x >= 1 && x < 4) ? 0xffffffffu : 0xff000000u);
}
