// Where songs written back to back into the looping buffer are heard: the
// play cursor is followed around the ring, lap after lap.
#include "audio/engine/SongJoins.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Step {
    std::uint32_t cursor;  // where the play cursor is seen
    int reached;           // joins announced at that look
};

struct JoinsCase {
    const char* what;
    std::vector<std::uint64_t> marks; // joins, bytes ahead of the cursor at the start
    std::vector<Step> steps;
};

TEST(SongJoins, AJoinIsReachedWhenThePlayCursorGetsThereAcrossLaps)
{
    constexpr std::uint32_t kRing = 1000;
    const JoinsCase cases[] = {
        { "within a lap", { 600 }, { { 300, 0 }, { 599, 0 }, { 600, 1 }, { 900, 0 } } },
        { "after the ring wrapped", { 1200 }, { { 500, 0 }, { 900, 0 }, { 100, 0 }, { 199, 0 }, { 250, 1 } } },
        { "two songs shorter than the ring", { 300, 450 }, { { 200, 0 }, { 400, 1 }, { 460, 1 } } },
        { "both passed in one look", { 300, 450 }, { { 700, 2 } } },
    };
    for (const JoinsCase& c : cases) {
        SCOPED_TRACE(c.what);
        audio::SongJoins joins;
        joins.Start(kRing);
        for (std::uint64_t ahead : c.marks)
            joins.Mark(ahead);
        for (const Step& s : c.steps) {
            joins.Played(s.cursor);
            EXPECT_EQ(joins.TakeReached(), s.reached) << "cursor at " << s.cursor;
        }
        EXPECT_FALSE(joins.Pending());
    }
}

TEST(SongJoins, AJoinMarkedLaterCountsFromWhereTheCursorWasLastSeen)
{
    audio::SongJoins joins;
    joins.Start(1000);
    joins.Played(900);
    joins.Mark(300); // at 200 of the next lap
    joins.Played(100);
    EXPECT_EQ(joins.TakeReached(), 0);
    EXPECT_TRUE(joins.Pending());
    joins.Played(200);
    EXPECT_EQ(joins.TakeReached(), 1);
    // A playback that played out everything written reaches every join.
    joins.Mark(5000);
    EXPECT_EQ(joins.TakeAll(), 1);
    EXPECT_FALSE(joins.Pending());
}

} // namespace
