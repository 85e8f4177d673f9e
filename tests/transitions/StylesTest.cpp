// Checks that hold for every style: names, bounds, both ends, growth.
#include "photos/transitions/TransitionEffects.h"
#include "photos/transitions/TransitionView.h"

#include <QImage>
#include <gtest/gtest.h>
#include <set>
#include <vector>

using namespace photos;

namespace {

QImage Pattern(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(128 + (x * 7) % 128, 128 + (y * 13) % 128, 128 + ((x + y) * 5) % 128));
    return img;
}

// Styles whose edge is drawn anew at random in every frame.
bool Flickers(int style)
{
    return (style >= 65 && style <= 68) || (style >= 76 && style <= 79) || (style >= 100 && style <= 109)
        || (style >= 124 && style <= 127);
}

// Styles that uncover the new picture where it stands (the flickering ones too).
bool RevealsInPlace(int style)
{
    static const std::set<int> kInPlace = [] {
        std::set<int> s{5, 6, 11, 12, 22, 23, 28, 128, 153, 169, 170, 171};
        for (auto [a, b] : {std::pair{43, 46}, {53, 55}, {58, 64}, {69, 75}, {80, 99}, {110, 118}, {137, 152},
                            {154, 167}})
            for (int i = a; i <= b; ++i)
                s.insert(i);
        return s;
    }();
    return kInPlace.count(style) || Flickers(style);
}

constexpr int kBlack = 0xff000000;

} // namespace

TEST(Styles, TableNamesAreSpelledAsUsersKnowThem)
{
    struct Case {
        int style;
        const char* name;
    } cases[] = {
        {1, "Expand from right"}, {18, "Expand from bottom"}, {33, "Expand from bottom"},
        {25, "Expand in from top"}, {34, "Expand in from top"},
        {51, "Appear and Contract to middle"}, {76, "Unven shred from bottom"}, {119, "Fade"},
        {135, "Push and sqeeze down"}, {136, "Push and sqeeze up"},
        {146, "Rectangles apear from left and disapear to right"}, {169, "Dissolve"},
        {176, "Slide out from top"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StyleNameOf(c.style), QString::fromLatin1(c.name)) << c.style;
    EXPECT_EQ(StyleNameOf(0), "Custom");
    EXPECT_TRUE(StyleNameOf(177).isEmpty());
    EXPECT_EQ(TransitionEffect(0), nullptr);
    EXPECT_EQ(TransitionEffect(177), nullptr);
    // Names are unique but for two pairs, which resolve to their first entries.
    for (int style = 1; style <= kEffectCount; ++style) {
        ASSERT_NE(TransitionEffect(style), nullptr);
        const int found = StyleByName(StyleNameOf(style).toUpper());
        EXPECT_EQ(found, style == 33 ? 18 : style == 34 ? 25 : style) << style;
    }
    EXPECT_EQ(StyleByName("cUsToM"), 0);
    EXPECT_EQ(StyleByName("Fades"), -1);
}

class EveryStyle : public ::testing::TestWithParam<int> {};

TEST_P(EveryStyle, StaysInsideTheBitmapAtAnySize)
{
    // The bitmaps sit inside a larger block whose guard rows and columns must
    // come out untouched (an ASan build also catches stray reads).
    const int style = GetParam();
    for (QSize size : {QSize(1, 1), QSize(3, 2), QSize(2, 3), QSize(641, 479)}) {
        const int w = size.width(), h = size.height(), pad = 4;
        const int stride = w + 2 * pad;
        std::vector<quint32> block(static_cast<std::size_t>(stride) * (h + 2 * pad), 0xdeadbeefu);
        auto* origin = reinterpret_cast<uchar*>(block.data() + pad * stride + pad);
        QImage screen(origin, w, h, stride * 4, QImage::Format_RGB32);
        const QImage picture = Pattern(w, h);
        for (int progress : {1, 2, 25, 50, 51, 75, 98, 99}) {
            screen.fill(kBlack);
            int X = 0, Y = 0;
            ProgressExtents(w, h, progress, X, Y);
            TransitionEffect(style)->proc(TEffectArgs{screen, picture, w, h, X, Y, progress});
            ASSERT_EQ(static_cast<const void*>(screen.constBits()), static_cast<const void*>(origin));
            for (int y = 0; y < h + 2 * pad; ++y)
                for (int x = 0; x < stride; ++x) {
                    const bool inside = y >= pad && y < pad + h && x >= pad && x < pad + w;
                    if (inside)
                        continue;
                    ASSERT_EQ(block[static_cast<std::size_t>(y) * stride + x], 0xdeadbeefu)
                        << "style " << style << " " << w << "x" << h << " at " << progress;
                }
        }
    }
}

TEST_P(EveryStyle, ComponentShowsOldAtZeroAndNewAtHundred)
{
    const int style = GetParam();
    TTransitionView view;
    view.resize(64, 48);
    view.SetThreaded(false);
    view.SetManual(true);
    view.SetOverDraw(false);
    view.SetColor(QColor(0, 0, 0));
    view.SetStyle(style);
    const QImage picture = Pattern(64, 48);
    view.Picture().Assign(picture);
    view.Execute();
    ASSERT_TRUE(view.Busy());
    EXPECT_EQ(view.ScreenBitmap().pixel(10, 10), QColor(0, 0, 0).rgb());
    for (int p : {30, 70})
        view.SetProgress(p);
    view.SetProgress(100);
    EXPECT_EQ(view.ScreenBitmap(), picture);
    view.SetProgress(0);
    const QImage old = view.ScreenBitmap();
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(old.pixel(x, y), 0xff000000u) << style;
    view.Stop();
}

TEST_P(EveryStyle, GrowsMonotonically)
{
    // The share of the frame that no longer shows the (black) old image never
    // shrinks; where the new picture is uncovered in place, every pixel once
    // shown stays shown. A flickering edge wanders by up to a tenth of the
    // size, so those styles are compared over steps larger than twice that.
    const int style = GetParam();
    const int step = Flickers(style) ? 22 : 7;
    const int w = 160, h = 120;
    const QImage picture = Pattern(w, h);
    long previousChanged = -1;
    std::vector<bool> previousShown;
    for (int progress = 1; progress <= 99; progress += step) {
        QImage screen(w, h, QImage::Format_RGB32);
        screen.fill(kBlack);
        int X = 0, Y = 0;
        ProgressExtents(w, h, progress, X, Y);
        TransitionEffect(style)->proc(TEffectArgs{screen, picture, w, h, X, Y, progress});
        long changed = 0;
        std::vector<bool> shown(static_cast<std::size_t>(w * h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                changed += screen.pixel(x, y) != static_cast<QRgb>(kBlack);
                shown[static_cast<std::size_t>(y * w + x)] = screen.pixel(x, y) == picture.pixel(x, y);
            }
        EXPECT_GE(changed, previousChanged) << "style " << style << " at " << progress;
        if (RevealsInPlace(style) && !previousShown.empty()) {
            for (std::size_t i = 0; i < shown.size(); ++i)
                ASSERT_TRUE(!previousShown[i] || shown[i])
                    << "style " << style << " hid pixel " << i % w << "," << i / w << " at " << progress;
        }
        previousChanged = changed;
        previousShown = shown;
    }
    EXPECT_GT(previousChanged, 0) << "style " << style << " shows nothing by progress 99";
}

INSTANTIATE_TEST_SUITE_P(AllStyles, EveryStyle, ::testing::Range(1, kEffectCount + 1));
