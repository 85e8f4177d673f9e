#include "toolkit/ImageFit.h"

#include <gtest/gtest.h>

namespace {

using toolkit::FitPicture;
using toolkit::ImageFit;

struct FitCase {
    const char* name;
    QSize picture;
    ImageFit fit;
    QRect expected;
};

TEST(ImageFit, BackgroundModesOnAFullHdScreen)
{
    const QSize screen(1920, 1080);
    const FitCase cases[] = {
        // The three background fits with a 640 x 480 picture.
        { "original size", { 640, 480 }, { false, true, true }, { 640, 300, 640, 480 } },
        { "keep aspect", { 640, 480 }, { true, true, true }, { 240, 0, 1440, 1080 } },
        { "fill", { 640, 480 }, { true, false, true }, { 0, 0, 1920, 1080 } },
        // Unscaled but too big: shrunk with its aspect kept.
        { "original size, too wide", { 3840, 1080 }, { false, true, true }, { 0, 270, 1920, 540 } },
        { "original size, too tall", { 1000, 2160 }, { false, true, true }, { 710, 0, 500, 1080 } },
        // Neither stretch nor aspect: the picture as it is, cut by the box.
        { "plain top-left", { 4000, 3000 }, { false, false, false }, { 0, 0, 4000, 3000 } },
        { "plain centred", { 100, 50 }, { false, false, true }, { 910, 515, 100, 50 } },
    };
    for (const FitCase& c : cases)
        EXPECT_EQ(FitPicture(c.picture, screen, c.fit), c.expected) << c.name;
}

TEST(ImageFit, EmptyPictureOrBoxGivesNothing)
{
    EXPECT_TRUE(FitPicture({}, { 100, 100 }, { true, true, true }).isEmpty());
    EXPECT_TRUE(FitPicture({ 10, 10 }, { 0, 100 }, { true, true, true }).isEmpty());
}

} // namespace
