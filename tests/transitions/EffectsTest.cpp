// The effects given at full depth, checked against their definitions.
#include "base/Random.h"
#include "photos/transitions/TransitionEffects.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace photos;

namespace {

// Returns a Format_RGB32 image filled with one colour. The tests use it for the black old screen
// and for flat pictures.
QImage Solid(int w, int h, QRgb color)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(color);
    return img;
}

// A picture whose every pixel differs from its neighbours and from black.
QImage Pattern(int w, int h)
{
    // Each channel is 128 plus a value in 0..127, so no pixel is black. Against a black screen, a
    // pixel equal to the picture must have been drawn from it. For example, (0,0) gives
    // (128,128,128) and (1,0) gives (135,128,133).
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(128 + (x * 7) % 128, 128 + (y * 13) % 128, 128 + ((x + y) * 5) % 128));
    return img;
}

// Takes X and Y from the picture's size and the progress, then runs the style's proc once. Every
// caller passes a screen of the same size as the picture.
void Draw(int style, QImage& screen, const QImage& picture, int progress)
{
    int X = 0, Y = 0;
    ProgressExtents(picture.width(), picture.height(), progress, X, Y);
    TransitionEffect(style)->proc(TEffectArgs{screen, picture, picture.width(), picture.height(), X, Y, progress});
}

// Means "drawn from the picture". It can only be trusted because Pattern never matches the black
// screens used here.
bool IsNew(const QImage& screen, const QImage& picture, int x, int y) { return screen.pixel(x, y) == picture.pixel(x, y); }

// Style numbers as TransitionEffect takes them. The tests further down also use the plain numbers
// 1, 3 and 5.
constexpr int kFade = 119, kRandomSquares = 128, kPushRight = 129, kSqueezeRight = 131, kSqueezeDown = 135, kBlindVertically = 137,
              kBlindHorizontally = 138, kCircularShred = 153, kDissolve = 169, kRandomBarsH = 170,
              kRandomBarsV = 171, kChannelMix = 172, kSlideOutRight = 173;

} // namespace

TEST(Effects, FadeMovesEachColourByteAndLeavesTheFourthAlone)
{
    // Each pixel is 0x12000000: zero colour bytes and a nonzero fourth byte, so the test can see
    // whether Fade copies that byte.
    QImage screen(4, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y) // black with 0x12 in the fourth byte, written past QImage's own fill
        std::fill_n(reinterpret_cast<quint32*>(screen.scanLine(y)), 4, 0x12000000u);
    // The picture's fourth byte is 0x34. The expected result keeps the screen's 0x12, so the
    // picture's fourth byte must not leak through.
    const QImage picture = Solid(4, 3, 0x34ffffffu);
    // Half-way, each colour byte rises from 0 to 0x7f, which equals (255 * 128) >> 8. This is the
    // upward counterpart of the downward case checked below.
    Draw(kFade, screen, picture, 50);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(reinterpret_cast<const quint32*>(screen.constScanLine(y))[x], 0x127f7f7fu);
    // Downwards the shift is arithmetic: 255 + (-32640 >> 8) = 255 - 128.
    QImage white = Solid(2, 2, 0xffffffffu);
    // White screen with a black picture: every colour byte has to fall, which takes the negative
    // branch.
    Draw(kFade, white, Solid(2, 2, 0xff000000u), 50);
    // The fourth byte comes from the screen (0xff), not from the black picture.
    EXPECT_EQ(white.pixel(1, 1), 0xff7f7f7fu);
}

TEST(Effects, ChannelMixTakesOverOneChannelPerThird)
{
    // A white picture over a black screen, so each channel reads 0 (not moved), 255 (taken over)
    // or something in between.
    const QImage picture = Solid(8, 8, 0xffffffffu);
    auto channelsMoved = [&](int progress) {
        // A fresh black screen for each progress. The three calls below are independent single
        // frames, not one running transition.
        QImage screen = Solid(8, 8, 0xff000000u);
        Draw(kChannelMix, screen, picture, progress);
        const QRgb p = screen.pixel(3, 3);
        // The array holds the channels in blue, green, red order.
        return std::array<int, 3>{qBlue(p), qGreen(p), qRed(p)};
    };
    auto count = [](const std::array<int, 3>& c, int value) { return int(std::count(c.begin(), c.end(), value)); };
    const auto early = channelsMoved(20), middle = channelsMoved(50), late = channelsMoved(80);
    // At 20, two channels are still untouched.
    EXPECT_EQ(count(early, 0), 2) << "one channel moves in the first third";
    // At 50, exactly one channel is complete and one is untouched. The third is left unchecked
    // because it may be part-way.
    EXPECT_EQ(count(middle, 255), 1);
    EXPECT_EQ(count(middle, 0), 1);
    // At 80, two channels are complete.
    EXPECT_EQ(count(late, 255), 2);
    // The order of channels is fixed within a transition.
    for (int c = 0; c < 3; ++c) {
        // A channel that had started by 20 must be complete by 50. This shows that separate frames
        // agree on which channel comes first.
        if (early[c] != 0) {
            EXPECT_EQ(middle[c], 255);
        }
        // A channel complete at 50 stays complete at 80.
        if (middle[c] == 255) {
            EXPECT_EQ(late[c], 255);
        }
    }
}

TEST(Effects, DissolveGrowsItsSetFromAFixedSeedAndRestoresTheGenerator)
{
    const QImage picture = Pattern(97, 61);
    // Puts the global generator in a known state, so the check after the draws can show that it
    // was left exactly as found.
    base::SetRandSeed(12345);
    QImage at40 = Solid(97, 61, 0xff000000u), at80 = at40;
    Draw(kDissolve, at40, picture, 40);
    Draw(kDissolve, at80, picture, 80);
    // Both draws together must leave the global seed unchanged.
    EXPECT_EQ(base::RandSeed(), 12345u);

    // Reference: one draw 0..99 per pixel in memory order from the seed.
    base::ScopedRandSeed seed(TransitionSeed(picture));
    // One draw per pixel, taken row by row. A pixel counts as shown when its draw is below the
    // progress. The same draws serve 40 and 80, so the set at 40 lies inside the set at 80.
    int shown40 = 0, shown80 = 0;
    for (int y = 0; y < 61; ++y) {
        for (int x = 0; x < 97; ++x) {
            const int draw = base::Random(100);
            // ASSERT stops at the first pixel that differs, rather than flooding the output with
            // 5917 failures.
            ASSERT_EQ(IsNew(at40, picture, x, y), draw < 40) << x << "," << y;
            ASSERT_EQ(IsNew(at80, picture, x, y), draw < 80) << x << "," << y;
            shown40 += draw < 40;
            shown80 += draw < 80;
        }
    }
    // There are 97 * 61 = 5917 pixels. About 40% should be shown, that is 2366.8, with a tolerance
    // of 295.85.
    EXPECT_NEAR(shown40, 0.4 * 97 * 61, 0.05 * 97 * 61);
    // Growth: the 80 set must be strictly larger than the 40 set.
    EXPECT_GT(shown80, shown40);
}

TEST(Effects, RandomBarsDrawOncePerRowOrColumn)
{
    // Sides of 50 and 40 give different counts of rows and columns, so mixing up the two
    // directions would fail.
    const QImage picture = Pattern(50, 40);
    for (int style : {kRandomBarsH, kRandomBarsV}) {
        QImage screen = Solid(50, 40, 0xff000000u);
        // Each style draws on its own fresh screen from the same picture.
        Draw(style, screen, picture, 50);
        // Replays the draws from the picture's seed. It is renewed on each pass of the loop, so
        // both styles start from the same sequence.
        base::ScopedRandSeed seed(TransitionSeed(picture));
        const bool rows = style == kRandomBarsH;
        // One draw per bar: 40 rows for the horizontal style, 50 columns for the vertical one.
        // Every pixel of a bar must match that bar's one result.
        for (int i = 0; i < (rows ? 40 : 50); ++i) {
            const bool expected = base::Random(100) < 50;
            for (int j = 0; j < (rows ? 50 : 40); ++j)
                ASSERT_EQ(IsNew(screen, picture, rows ? j : i, rows ? i : j), expected) << style << " bar " << i;
        }
    }
}

TEST(Effects, RandomSquaresUseCellsOfTwiceMinOver50PlusOne)
{
    // The cell size is derived from the shorter side. 800 / 26 leaves a last column of cells 20
    // pixels wide (780..799). 600 / 26 leaves a last row 22 pixels tall (578..599).
    const int W = 800, H = 600, cell = 26; // c = 600 div 50 + 1 = 13
    const QImage picture = Pattern(W, H);
    QImage screen = Solid(W, H, 0xff000000u);
    // A second check that the effect restores the global seed, here with a different value.
    base::SetRandSeed(777);
    Draw(kRandomSquares, screen, picture, 50);
    EXPECT_EQ(base::RandSeed(), 777u);
    base::ScopedRandSeed seed(TransitionSeed(picture));
    int cells = 0;
    // The draws run column by column: x is in the outer loop and y in the inner one. Swapping the
    // loops would compare against the wrong draws.
    for (int x = 0; x < W; x += cell) {
        for (int y = 0; y < H; y += cell) {
            const bool shown = base::Random(100) < 50;
            cells += shown;
            // Samples every fifth pixel of a cell. The edge cells are clipped to the bitmap.
            for (int yy = y; yy < std::min(H, y + cell); yy += 5)
                for (int xx = x; xx < std::min(W, x + cell); xx += 5)
                    ASSERT_EQ(IsNew(screen, picture, xx, yy), shown) << xx << "," << yy;
            // The bottom-right pixel of each cell can fall between the samples, so it is checked
            // on its own. This pins down where a cell ends.
            ASSERT_EQ(IsNew(screen, picture, std::min(W, x + cell) - 1, std::min(H, y + cell) - 1), shown);
        }
    }
    // At least one cell must be shown, so the loop above cannot pass on an all-black screen.
    EXPECT_GT(cells, 0);
}

TEST(Effects, BlindsOpenSlatsFromTheirMiddleLines)
{
    const QImage picture = Pattern(400, 300);
    // At the end, slats of 22 at a pitch of 22 cover the whole width.
    QImage full = Solid(400, 300, 0xff000000u);
    // At 100, every column must come from the picture.
    Draw(kBlindVertically, full, picture, 100);
    EXPECT_EQ(full, picture);
    // Half-way: each slat shows 2 * MulDiv(11, 50, 100) = 12 columns round its middle.
    QImage half = Solid(400, 300, 0xff000000u);
    Draw(kBlindVertically, half, picture, 50);
    // Checks only the middle row. Shown offsets 5..16 are 11 - 6 to 11 + 6 - 1, around the slat's
    // middle column 11.
    for (int x = 0; x < 400; ++x) {
        const int offset = x % 22;
        EXPECT_EQ(IsNew(half, picture, x, 150), offset >= 5 && offset < 17) << x;
    }
    QImage rows = Solid(400, 300, 0xff000000u);
    // The horizontal style must also cover the whole picture at 100.
    Draw(kBlindHorizontally, rows, picture, 100);
    EXPECT_EQ(rows, picture);
}

TEST(Effects, CircularShredCoversEveryCellAtTheEnd)
{
    const QImage picture = Pattern(300, 200);
    QImage screen = Solid(300, 200, 0xff000000u);
    // At 100, every pixel comes from the picture.
    Draw(kCircularShred, screen, picture, 100);
    EXPECT_EQ(screen, picture);
    QImage half = Solid(300, 200, 0xff000000u);
    Draw(kCircularShred, half, picture, 50);
    // Cells of 2a = 42 with circles of radius MulDiv(63, 50, 200) = 16 in their centres.
    EXPECT_TRUE(IsNew(half, picture, 21, 21));
    // 15 pixels from the centre lies inside radius 16.
    EXPECT_TRUE(IsNew(half, picture, 21 + 15, 21));
    // 17 pixels from the centre lies outside radius 16.
    EXPECT_FALSE(IsNew(half, picture, 21 + 17, 21));
    // The cell's corner is outside its circle, so it still shows the old screen.
    EXPECT_FALSE(IsNew(half, picture, 0, 0));
}

TEST(Effects, PushAndSlideOutMoveTheOldImage)
{
    const int W = 100, H = 40;
    // Mirrored so the old image differs from Pattern's own layout. Its shifted copy can then be
    // told apart from the original.
    QImage old = Pattern(W, H).mirrored(true, false);
    const QImage picture = Solid(W, H, 0xff102030u);
    struct Case {
        int style;
        bool newOnLeft; // where the new picture's strip lands
        int newSourceX; // which part of the new picture it shows
    } cases[] = {{kPushRight, true, W - 30}, {kSlideOutRight, true, 0}};
    for (const Case& c : cases) {
        QImage screen = old.copy();
        // ProgressExtents gives 100 * 30 / 100 = 30.
        Draw(c.style, screen, picture, 30); // X = 30
        // Checks every seventh row.
        for (int y = 0; y < H; y += 7) {
            for (int x = 0; x < 30; ++x)
                ASSERT_EQ(screen.pixel(x, y), picture.pixel(c.newSourceX + x, y)) << c.style;
            for (int x = 30; x < W; ++x)
                ASSERT_EQ(screen.pixel(x, y), old.pixel(x - 30, y)) << c.style;
        }
    }
    // Squeeze: the whole old image is scaled into the rest.
    QImage screen = old.copy();
    // X = 50. All 100 old columns are squeezed into columns 50..99, two old columns per new one.
    Draw(kSqueezeRight, screen, picture, 50);
    // 50 maps to 0, 75 maps to 50, and 99 maps to 98.
    EXPECT_EQ(screen.pixel(50, 5), old.pixel(0, 5));
    EXPECT_EQ(screen.pixel(99, 5), old.pixel(98, 5));
    EXPECT_EQ(screen.pixel(75, 5), old.pixel(50, 5));

    // Squeezed downwards: rows Y..H hold the old rows scaled, read before
    // they are overwritten.
    QImage tall = Pattern(40, 100);
    QImage down = tall.copy();
    // Y = 30. Rows 30..99 (70 rows) hold the 100 old rows, scaled.
    Draw(kSqueezeDown, down, Solid(40, 100, 0xff102030u), 30); // Y = 30
    // Row y shows old row (y - 30) * 100 / 70. For example, 99 shows 69 * 100 / 70 = 98. If the
    // effect read rows after overwriting them, this would fail.
    for (int y = 30; y < 100; ++y)
        ASSERT_EQ(down.pixel(7, y), tall.pixel(7, (y - 30) * 100 / 70)) << y;
    // The row above the squeezed part is the new picture's flat colour.
    EXPECT_EQ(down.pixel(7, 29), 0xff102030u);
}

TEST(Effects, ExpandAndSlideInFromRight)
{
    const int W = 200, H = 50;
    const QImage picture = Pattern(W, H);
    QImage expand = Solid(W, H, 0xff000000u);
    // X = 50. Columns 150..199 hold all 200 picture columns, four to each column of the strip, so
    // 175 shows picture column (175 - 150) * 4 = 100.
    Draw(1, expand, picture, 25); // strip of 50 holding the whole picture, scaled
    // Left of the strip the old black screen stays.
    EXPECT_EQ(expand.pixel(149, 10), 0xff000000u);
    EXPECT_EQ(expand.pixel(150, 10), picture.pixel(0, 10));
    EXPECT_EQ(expand.pixel(175, 10), picture.pixel(100, 10));
    QImage slide = Solid(W, H, 0xff000000u);
    // Style 3 moves the picture in unscaled: columns 150..199 show picture columns 0..49.
    Draw(3, slide, picture, 25);
    EXPECT_EQ(slide.pixel(150, 10), picture.pixel(0, 10));
    EXPECT_EQ(slide.pixel(199, 10), picture.pixel(49, 10));
    QImage reveal = Solid(W, H, 0xff000000u);
    // Style 5 uncovers the picture in place from the left. Columns 0..49 show it, and column 50 is
    // still black.
    Draw(5, reveal, picture, 25);
    EXPECT_EQ(reveal.pixel(49, 10), picture.pixel(49, 10));
    EXPECT_EQ(reveal.pixel(50, 10), 0xff000000u);
}

TEST(Effects, ProgressExtentsFollowTheLongerSide)
{
    struct Case {
        int W, H, progress, X, Y;
    } cases[] = {
        {1920, 1080, 50, 960, 540}, {1080, 1920, 50, 540, 960}, {641, 479, 1, 6, 4},
        {3, 2, 50, 2, 1}, {1, 1, 49, 0, 0}, {0, 0, 50, 0, 0},
    };
    for (const Case& c : cases) {
        // Preset to -1 so that even the 0 x 0 case shows both outputs were written.
        int X = -1, Y = -1;
        ProgressExtents(c.W, c.H, c.progress, X, Y);
        EXPECT_EQ(X, c.X) << c.W << "x" << c.H << " at " << c.progress;
        EXPECT_EQ(Y, c.Y) << c.W << "x" << c.H << " at " << c.progress;
    }
}
