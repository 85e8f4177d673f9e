/*
 * Checks the pure music helpers case by case: how repeat modes step between rows, the chances of
 * the shuffle and background draws under a fixed random seed, which input reads each exact file
 * extension, the now-playing text, and the transport, cover and centring geometry at full HD. Each
 * helper is called directly with tabled inputs, with no player or screen.
 */
#include "audio/music/MusicLayout.h"
#include "audio/music/PlayOrder.h"
#include "base/Random.h"
#include "shell/MainScreenLayout.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

using music::TrackInput;

TEST(PlayOrder, StepsByRepeatMode)
{
    struct Case {
        int current, last, mode, step, expected;
    };
    // Mode 2 wraps both ways, mode 1 keeps the current row, modes 0 and 7 also keep it, and mode 3
    // with one row returns that row.
    const Case cases[] = {
        { 0, 2, 2, +1, 1 }, { 2, 2, 2, +1, 0 }, // in order, wrapping after the last row
        { 1, 2, 2, -1, 0 }, { 0, 2, 2, -1, 2 }, // back, wrapping before row 0
        { 0, 0, 2, +1, 0 }, { 0, 0, 2, -1, 0 }, // a single row
        { 1, 2, 1, +1, 1 }, { 1, 2, 1, -1, 1 }, // this song again
        { 1, 2, 0, +1, 1 }, { 1, 2, 7, -1, 1 }, // unknown modes stay
        { 0, 0, 3, +1, 0 }, { 0, 0, 3, -1, 0 }, // a shuffle of one row
    };
    for (const Case& c : cases)
        EXPECT_EQ(music::StepTrack(c.current, c.last, c.mode, c.step), c.expected)
            << "current " << c.current << " last " << c.last << " mode " << c.mode << " step " << c.step;
}

TEST(PlayOrder, ShuffleDrawsRowZeroOnlyWhenBothDrawsHitTheTop)
{
    // The fixed seed makes the 200000 draws repeatable, so the tolerances below hold on every run.
    const base::ScopedRandSeed seed(20261213);
    constexpr int draws = 200000;
    std::map<int, int> counts;
    for (int i = 0; i < draws; ++i)
        ++counts[music::ShuffleDraw(3, [] {})];
    ASSERT_EQ(counts.size(), 4u);
    // Row 0 needs both draws at the top, (1/4)*(1/4) = 1/16; the other 15/16 splits evenly, 5/16
    // for each of rows 1 to 3.
    for (int row = 1; row <= 3; ++row)
        EXPECT_NEAR(counts[row] / double(draws), 5.0 / 16, 0.01) << "row " << row;
    EXPECT_NEAR(counts[0] / double(draws), 1.0 / 16, 0.005);

    // With zero as the top row every draw gives 0.
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(music::ShuffleDraw(0, [] {}), 0);
}

TEST(PlayOrder, ShuffleReseedsBeforeBetweenAndAfterItsDraws)
{
    const base::ScopedRandSeed seed(1);
    // With a single row both draws hit the top: three reseeds.
    int reseeds = 0;
    music::ShuffleDraw(0, [&] { ++reseeds; });
    EXPECT_EQ(reseeds, 3);
}

TEST(PlayOrder, InputByExactExtension)
{
    // Matching is case-sensitive and exact: only lowercase mp3, wav and wma get their own inputs,
    // the other listed lowercase extensions go to Ffmpeg, and anything else gives None.
    const std::pair<const char*, TrackInput> cases[] = {
        { "mp3", TrackInput::Mp3 },   { "wav", TrackInput::Wave }, { "wma", TrackInput::WindowsMedia },
        { "MP3", TrackInput::None },  { "mp3x", TrackInput::None }, { "xwav", TrackInput::None },
        { "", TrackInput::None },     { "ogg", TrackInput::Ffmpeg }, { "flac", TrackInput::Ffmpeg },
        { "opus", TrackInput::Ffmpeg }, { "m4a", TrackInput::Ffmpeg }, { "wv", TrackInput::Ffmpeg },
        { "ape", TrackInput::Ffmpeg }, { "FLAC", TrackInput::None }, { "flacx", TrackInput::None },
    };
    for (const auto& [ext, input] : cases)
        EXPECT_EQ(music::InputFor(QString::fromLatin1(ext)), input) << ext;
}

TEST(PlayOrder, NowPlayingText)
{
    struct Case {
        const char *title, *artist, *name, *expected;
    };
    // Title and artist are trimmed and joined with " | ", leaving the separator when the artist is
    // empty; a title that is empty after trimming gives the file name alone.
    const Case cases[] = {
        { "Love", "", "a.mp3", "Love | " },
        { "  Love ", "  Band  ", "a.mp3", "Love | Band" },
        { "", "Band", "a.mp3", "a.mp3" },
        { "   ", "Band", "노래.mp3", "노래.mp3" },
        { "바람이 분다", "이소라", "x.wma", "바람이 분다 | 이소라" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(music::NowPlayingText(QString::fromUtf8(c.title), QString::fromUtf8(c.artist),
                                        QString::fromUtf8(c.name)),
                  QString::fromUtf8(c.expected));
}

TEST(PlayOrder, BackgroundDrawSkipsTheFirstRowOfSeveral)
{
    const base::ScopedRandSeed seed(7);
    const auto drawn = [](int count) {
        std::map<int, int> seen;
        for (int i = 0; i < 3000; ++i)
            ++seen[music::BackgroundDraw(count, [] {})];
        return seen;
    };
    // One row always gives 0, two always give 1, and three split about evenly between 1 and 2.
    EXPECT_EQ(drawn(1), (std::map<int, int> { { 0, 3000 } }));
    EXPECT_EQ(drawn(2), (std::map<int, int> { { 1, 3000 } }));
    const auto three = drawn(3);
    ASSERT_EQ(three.size(), 2u);
    EXPECT_NEAR(three.at(1), 1500, 150);
    EXPECT_NEAR(three.at(2), 1500, 150);
}

TEST(MusicLayout, DocumentedPlacesAtFullHd)
{
    const QSize screen(1920, 1080);
    const QRect strip = shell::TransportStrip(1920, 1080, 128);
    // The strip takes the bottom 208 pixels: 872 + 208 = 1080.
    EXPECT_EQ(strip, QRect(0, 872, 1920, 208));

    const music::TransportPlaces transport = music::TransportLayout(1920, 1080, QSize(128, 128));
    EXPECT_EQ(transport.state, QPoint(1752, 912));
    EXPECT_EQ(transport.repeat, QPoint(1604, 912));

    // Right-hand covers sit 20 pixels from the edge, 1920 - 20 - 256 = 1644; left-hand ones at x
    // 20; the cover's 596 + 256 and the reflection's 502 + 350 both end at 852.
    EXPECT_EQ(music::SmallCoverRect(4, screen, strip.height()), QRect(1644, 596, 256, 256));
    EXPECT_EQ(music::SmallReflectionRect(4, screen, strip.height()), QRect(1644, 502, 256, 350));
    EXPECT_EQ(music::SmallCoverRect(3, screen, strip.height()), QRect(20, 596, 256, 256));
    EXPECT_EQ(music::SmallReflectionRect(3, screen, strip.height()), QRect(20, 502, 256, 350));
    // Bottoms 20 pixels above the strip.
    EXPECT_EQ(music::SmallCoverRect(3, screen, 208).bottom() + 1, 872 - 20);
    EXPECT_EQ(music::SmallReflectionRect(3, screen, 208).bottom() + 1, 872 - 20);

    EXPECT_EQ(music::CentredOnScreen(screen, QSize(300, 300)), QPoint(810, 390));
    // Odd remainders are cut down: (1280 - 301) / 2 = 489.5 gives 489, and (720 - 301) / 2 = 209.5
    // gives 209.
    EXPECT_EQ(music::CentredOnScreen(QSize(1280, 720), QSize(301, 301)), QPoint(489, 209));
}

} // namespace
