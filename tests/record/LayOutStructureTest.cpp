// A structure laid out on a medium by the medium's own rules: lengths stretched so the next
// track starts where the structure puts it, pregaps honoured only where the medium does.
#include "ModelTestSupport.h"

#include <gtest/gtest.h>

using namespace orbx;
using namespace modeltest;

namespace {

// The structure is held by pointer, so it must outlive the case; the test keeps all of them as
// locals declared before the loop.
struct LayoutCase {
    const char* what;
    std::int32_t discType;
    RowStructure* structure;
    std::vector<TrackView> tracks;
};

TEST(LayOutStructure, TracksWhereTheStructurePutsThem)
{
    // DVD lengths grow to a multiple of 16 blocks: 1000 becomes 63 * 16 = 1008.
    RowStructure oneDataTrack{{0, 1, 0, 0, 1000}};
    // The second pregap begins at 1160 - 150 = 1010, so the first track is stretched from 1000 to
    // 1010 to meet it.
    RowStructure tenBlocksLater{{0, 1, 150, 0, 1000}, {0, 1, 150, 1160, 500}};
    // Here the pregap would begin at 1050 - 150 = 900, inside the first track. The start at 1050
    // is kept, the pregap drops to 0 and the first track fills up to 1050.
    RowStructure shorterPregap{{0, 1, 150, 0, 1000}, {0, 1, 150, 1050, 500}};
    // Nothing needs stretching: the third pregap begins at 2075 - 75 = 2000, just where the second
    // track ends.
    RowStructure audioPregaps{{0, 3, 150, 0, 1000}, {0, 3, 0, 1000, 1000}, {0, 3, 75, 2075, 1000}};
    // The 2048 blocks between the sessions are the gap the medium itself puts there, so the second
    // start stays at 3056.
    RowStructure plusSessions{{0, 1, 0, 0, 1008}, {1, 1, 0, 1008 + 2048, 1008}};
    // Rounded to 1008, the first track ends where the second pregap begins, at 1024 - 16.
    RowStructure dvdMinus{{0, 1, 0, 0, 1000}, {0, 1, 16, 1024, 1000}};
    // Between the tracks lie 6750 blocks of lead-out, 4500 of lead-in and 150 of pregap: 10000 +
    // 11400 = 21400.
    RowStructure cdSessions{{0, 1, 150, 0, 10000}, {1, 1, 150, 21400, 5000}};
    for (const LayoutCase& c : {
             LayoutCase{"one DVD+R track", 6, &oneDataTrack, {{0, 0, 1008, 0, 0, 1, 1}}},
             LayoutCase{"the second CD track 10 blocks later", 1, &tenBlocksLater,
                        {{0, 150, 1010, 0, 0, 1, 1}, {1160, 150, 500, 0, 0, 2, 1}}},
             LayoutCase{"a CD track that starts early loses pregap", 1, &shorterPregap,
                        {{0, 150, 1050, 0, 0, 1, 1}, {1050, 0, 500, 0, 0, 2, 1}}},
             LayoutCase{"audio tracks keep their pregaps", 1, &audioPregaps,
                        {{0, 150, 1000, 0, 0, 1, 3}, {1000, 0, 1000, 0, 0, 2, 3}, {2075, 75, 1000, 0, 0, 3, 3}}},
             LayoutCase{"two DVD+R sessions", 6, &plusSessions,
                        {{0, 0, 1008, 0, 0, 1, 1}, {3056, 0, 1008, 0, 1, 2, 1}}},
             LayoutCase{"DVD-R sets its own gaps", 5, &dvdMinus, {{0, 0, 1008, 0, 0, 1, 1}, {1024, 16, 1008, 0, 0, 2, 1}}},
             LayoutCase{"two CD sessions", 1, &cdSessions,
                        {{0, 150, 10000, 0, 0, 1, 1}, {21400, 150, 5000, 0, 1, 2, 1}}},
         }) {
        ModelRef m = blank(c.discType);
        ASSERT_TRUE(m->LayOutStructure(c.structure)) << c.what;
        EXPECT_EQ(tracksOf(m.get()), c.tracks) << c.what;
        EXPECT_FALSE(m->IsFinalized()) << c.what;
    }
}

TEST(LayOutStructure, ClosedStructureAndRefusals)
{
    // The second argument marks the structure as closed, and that alone makes the model finalized;
    // the same row without it leaves the model open in the test above.
    RowStructure closed({{0, 1, 150, 0, 1000}}, true);
    ModelRef m = blank(1);
    ASSERT_TRUE(m->LayOutStructure(&closed));
    EXPECT_TRUE(m->IsFinalized());

    RowStructure open{{0, 1, 150, 0, 1000}};
    ModelRef filled = blank(1);
    ASSERT_EQ(filled->AppendSession(), 0);
    ASSERT_EQ(filled->AppendTrack(2000, 3, -1, -1), 0);
    // A model that already holds a track refuses a structure, and the copy taken here shows that
    // the refusal changed nothing.
    const auto before = tracksOf(filled.get());
    EXPECT_FALSE(filled->LayOutStructure(&open));
    EXPECT_EQ(tracksOf(filled.get()), before);
    EXPECT_EQ(filled->GetSessionCount(), 1);

    RowStructure audio{{0, 3, 0, 0, 1000}};
    ModelRef plus = blank(6);
    EXPECT_FALSE(plus->LayOutStructure(&audio));  // DVD+R takes no audio
    EXPECT_TRUE(plus->IsEmpty());
}

TEST(LayOutStructure, AnAppendRefusedAfterAllGoesBackToTheEmptyModel)
{
    // Track at once takes only the medium's pregaps; an audio track asks for its own.
    RowStructure audio{{0, 3, 150, 0, 1000}, {0, 3, 100, 1100, 1000}};
    ModelRef m = blank(1);
    m->SetDefaultWriteMode(1);
    m->SetCapacity(360000);
    EXPECT_FALSE(m->LayOutStructure(&audio));
    EXPECT_TRUE(m->IsEmpty());
    EXPECT_EQ(m->GetTrackCount(), 0);
    // Going back to the empty model drops the first track, which was already appended, but keeps
    // the capacity set beforehand.
    EXPECT_EQ(m->GetCapacity(), 360000);
}

TEST(LayOutStructure, ALateTrackKeepsItsPregapRatherThanANegativeOne)
{
    // The second track's pregap would begin inside the first track: it cannot start at 900.
    RowStructure overlapping{{0, 3, 150, 0, 1000}, {0, 3, 2, 900, 1000}};
    ModelRef m = blank(1);
    ASSERT_TRUE(m->LayOutStructure(&overlapping));
    // The start moves to the first track's end plus the pregap, 1000 + 2 = 1002, whereas the data
    // track in the first test kept its start and lost its pregap.
    EXPECT_EQ(tracksOf(m.get()), (std::vector<TrackView>{{0, 150, 1000, 0, 0, 1, 3}, {1002, 2, 1000, 0, 0, 2, 3}}));
}

} // namespace
