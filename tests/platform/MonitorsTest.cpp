/*
 * Checks how screen rectangles become the 1-based monitor table. Entries 1 and 2 hold the first
 * two screens' width, height and left edge, each edge measured from the first screen's left edge
 * plus one, with a count and a default monitor. BuildMonitorTable works on given rectangles, and
 * MonitorFor picks an entry for a saved setting. FillMonitorTable fills the global MonitorTable,
 * MonitorCount and DefaultMonitor from the platform's screens.
 */
#include "platform/Monitors.h"

#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

struct Expected {
    TMonitor first;
    TMonitor second;
    int count;
    int defaultMonitor;
};

// Entries are read from index 1, so index 0 is never checked, and only Width, Height and Left of
// each entry are compared.
void ExpectTable(const TMonitorTable& t, const Expected& e)
{
    EXPECT_EQ(t.Entries[1].Width, e.first.Width);
    EXPECT_EQ(t.Entries[1].Height, e.first.Height);
    EXPECT_EQ(t.Entries[1].Left, e.first.Left);
    EXPECT_EQ(t.Entries[2].Width, e.second.Width);
    EXPECT_EQ(t.Entries[2].Height, e.second.Height);
    EXPECT_EQ(t.Entries[2].Left, e.second.Left);
    EXPECT_EQ(t.MonitorCount, e.count);
    EXPECT_EQ(t.DefaultMonitor, e.defaultMonitor);
}

} // namespace

TEST(MonitorTable, BuiltFromScreenRectangles)
{
    struct Case {
        const char* name;
        QList<QRect> screens;
        Expected expected;
    };
    // Left is the screen's x minus the first screen's x plus one, so a second screen at -1920
    // gives -1920 - 0 + 1 = -1919. The default is the entry with the smaller left edge, the second
    // on a tie. A third screen is ignored even when further left. No screens leave a zero-sized
    // first entry with count 1.
    const Case cases[] = {
        { "one monitor", { QRect(0, 0, 1920, 1080) }, { { 1920, 1080, 1 }, { 0, 0, 0 }, 1, 1 } },
        { "one monitor not at the origin still starts at 1", { QRect(300, 0, 1280, 720) },
            { { 1280, 720, 1 }, { 0, 0, 0 }, 1, 1 } },
        { "second to the right", { QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024) },
            { { 1920, 1080, 1 }, { 1280, 1024, 1921 }, 2, 1 } },
        { "second to the left", { QRect(0, 0, 1920, 1080), QRect(-1920, 0, 1920, 1080) },
            { { 1920, 1080, 1 }, { 1920, 1080, -1919 }, 2, 2 } },
        { "equal left edges name the second", { QRect(0, 0, 800, 600), QRect(0, 600, 1024, 768) },
            { { 800, 600, 1 }, { 1024, 768, 1 }, 2, 2 } },
        { "only the first two of three count", { QRect(0, 0, 100, 100), QRect(100, 0, 200, 200), QRect(-500, 0, 500, 500) },
            { { 100, 100, 1 }, { 200, 200, 101 }, 2, 1 } },
        { "no screen at all", {}, { { 0, 0, 1 }, { 0, 0, 0 }, 1, 1 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectTable(BuildMonitorTable(c.screens), c.expected);
    }
}

TEST(MonitorTable, SettingForAMissingMonitorFallsBackToTheFirst)
{
    const TMonitorTable one = BuildMonitorTable({ QRect(0, 0, 1920, 1080) });
    const TMonitorTable two = BuildMonitorTable({ QRect(0, 0, 1920, 1080), QRect(-1280, 0, 1280, 720) });
    struct Case {
        const TMonitorTable* table;
        int setting;
        int expectedLeft;
    };
    // Settings outside the table, namely 0, -1, 7, and 2 with only one monitor, give the first
    // entry; 2 gives the second only where it exists.
    const Case cases[] = { { &one, 1, 1 }, { &one, 2, 1 }, { &one, 0, 1 }, { &one, 7, 1 },
                           { &two, 2, -1279 }, { &two, 1, 1 }, { &two, -1, 1 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        EXPECT_EQ(MonitorFor(*c.table, c.setting).Left, c.expectedLeft);
    }
    // Rect gives back the screen's own geometry although the stored Left is -1279.
    EXPECT_EQ(two.Entries[2].Rect(), QRect(-1280, 0, 1280, 720));
}

TEST(MonitorTable, FilledFromThePlatformScreens)
{
    FillMonitorTable();
    const QRect primary = QGuiApplication::primaryScreen()->geometry();
    // The expected values hold only on a platform that reports exactly one screen.
    ASSERT_EQ(QGuiApplication::screens().size(), 1) << "the offscreen platform has one screen";
    EXPECT_EQ(MonitorTable[1].Width, primary.width());
    EXPECT_EQ(MonitorTable[1].Height, primary.height());
    EXPECT_EQ(MonitorTable[1].Left, 1);
    EXPECT_TRUE(MonitorTable[2].IsEmpty());
    EXPECT_EQ(MonitorCount, 1);
    EXPECT_EQ(DefaultMonitor, 1);
    // The one-argument MonitorFor reads the global table and returns a reference into it, here to
    // entry 1 because monitor 2 is empty.
    EXPECT_EQ(&MonitorFor(2), &MonitorTable[1]);
}
