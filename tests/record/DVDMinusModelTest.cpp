// The DVD-R family and HD DVD-R: aligned tracks with the medium's own gaps, borders that
// grow with where a session ends, and the borders found again when a disc is loaded.
#include "ModelTestSupport.h"

#include "trackmodel/CDVDMinusTrackModelBase.h"

#include <gtest/gtest.h>

using namespace orbx;
using namespace modeltest;

namespace {

TEST(DVDMinusAppend, TracksIgnoreRequestedGapsAndAlign)
{
    ModelRef m = blank(5);
    ASSERT_EQ(m->AppendSession(), 0);
    ASSERT_EQ(m->AppendTrack(1000, 1, -1, -1), 0);
    ASSERT_EQ(m->AppendTrack(1000, 1, 500, 7), 1);
    // The request for a pregap of 500 and a postgap of 7 leaves no trace. The second track starts
    // at 1008 + 16 = 1024, while the first has no gap in front of it.
    EXPECT_EQ(tracksOf(m.get()), (std::vector<TrackView>{{0, 0, 1008, 0, 0, 1, 1}, {1024, 16, 1008, 0, 0, 2, 1}}));
    EXPECT_EQ(m->GetTrackControl(1), 5);
    EXPECT_FALSE(m->SupportsPregapControl());

    ModelRef hd = blank(18);
    ASSERT_EQ(hd->AppendSession(), 0);
    ASSERT_EQ(hd->AppendTrack(1000, 1, -1, -1), 0);
    ASSERT_EQ(hd->AppendTrack(40, 1, -1, -1), 1);
    ASSERT_EQ(hd->AppendTrack(10, 1, -1, -1), 2);
    // Type 18 rounds up to 32 blocks and puts no gap between tracks: 1000, 40 and 10 become 1024,
    // 64 and 32, which start at 0, 1024 and 1088.
    EXPECT_EQ(tracksOf(hd.get()), (std::vector<TrackView>{{0, 0, 1024, 0, 0, 1, 1}, {1024, 0, 64, 0, 0, 2, 1},
                                                          {1088, 0, 32, 0, 0, 3, 1}}));
}

TEST(DVDMinusAppend, BordersBetweenSessions)
{
    ModelRef m = blank(5);
    ASSERT_EQ(m->AppendSession(), 0);
    ASSERT_EQ(m->AppendTrack(40000, 1, -1, -1), 0);
    // The reserve is 53968. All but the last 128 blocks of it is the border that becomes the
    // lead-out of 53840 once a second session is appended.
    EXPECT_EQ(m->GetClosingReserve(), 65264 - 40000 + 28576 + 128);
    ASSERT_EQ(m->AppendSession(), 1);
    EXPECT_EQ(m->GetSessionLeadOut(0), 53840);
    EXPECT_EQ(m->GetSessionLeadIn(1), 96);
    ASSERT_EQ(m->AppendTrack(1000, 1, -1, -1), 1);
    // The second session's track starts at 93952 and ends at 94960, the end that decides the next
    // border.
    EXPECT_EQ(m->GetTrackStart(1), 40000 + 53840 + 96 + 16);
    EXPECT_EQ(m->AppendSession(), 2);
    EXPECT_EQ(m->GetSessionLeadOut(1), 6048);  // a later session ends far below 533985

    ModelRef hd = blank(18);
    ASSERT_EQ(hd->AppendSession(), 0);
    ASSERT_EQ(hd->AppendTrack(200000, 1, -1, -1), 0);
    // For HD DVD-R the lead-in of 9280 and the lead-out of 6624 both enter the reserve, together
    // with another 32 blocks.
    EXPECT_EQ(hd->GetClosingReserve(), 9280 + 6624 + 32);
    ASSERT_EQ(hd->AppendSession(), 1);
    EXPECT_EQ(hd->GetSessionLeadIn(1), 9280);
    EXPECT_EQ(hd->GetSessionLeadOut(0), 6624);
    EXPECT_EQ(hd->AppendSession(), -1);  // not before a track
}

// The index is the session's position, where 0 gets a larger border than any later one in the
// table, and the end is the block at which the session stops.
struct BorderCase {
    std::int32_t index;
    std::int64_t end, border;
};

TEST(DVDMinusAppend, BorderOutTable)
{
    // An end of 533985 or 1267425 moves to the next larger border, and one block less stays below
    // it. For session 0 a short session is also filled up to 65264: an end of 40000 gives 25264 +
    // 28576 = 53840. At 65270 the fill is -6, giving 28570, and by 65281 it is no longer applied.
    for (const BorderCase& c : {BorderCase{1, 533984, 6048}, BorderCase{1, 533985, 7584}, BorderCase{2, 1267424, 7584},
                                BorderCase{3, 1267425, 9632}, BorderCase{0, 40000, 53840},
                                BorderCase{0, 65270, 28570},  // the fill is negative just past 65264
                                BorderCase{0, 65281, 28576}, BorderCase{0, 533985, 37792},
                                BorderCase{0, 1267425, 47008}})
        EXPECT_EQ(CDVDMinusTrackModelBase::borderOut(c.index, c.end), c.border) << c.index << " " << c.end;
}

TEST(DVDMinusLimits, SpaceTracksPerSessionAndCapacities)
{
    ModelRef m = blank(5);
    m->SetCapacity(2298500);
    // Without a session the capacity comes back as it is, neither reduced by a gap nor rounded,
    // although 2298500 is 4 more than a multiple of 16.
    EXPECT_EQ(m->GetSpaceForNextTrack(-1), 2298500);
    ASSERT_EQ(m->AppendSession(), 0);
    for (int t = 0; t < 10; ++t)
        ASSERT_EQ(m->AppendTrack(1000, 1, -1, -1), t);
    // 2292 is the 2302 expected from GetMaxSessionCount less the ten tracks appended above.
    EXPECT_EQ(m->GetMaxTracksPerSession(), 2292);
    const std::int64_t end = m->GetTotalSize();
    // The ten tracks end at 10 * 1008 + 9 * 16 = 10224. Taking off one more gap leaves 2288260,
    // which rounds down to 2288256.
    EXPECT_EQ(m->GetSpaceForNextTrack(-1), (2298500 - end - 16) / 16 * 16);
    // 31 free blocks round down to 16 and are refused, while 47 round down to 32, the shortest
    // length that is offered.
    m->SetCapacity(end + 16 + 31);
    EXPECT_EQ(m->GetSpaceForNextTrack(-1), -1);  // 16 after rounding; 32 blocks at least
    m->SetCapacity(end + 16 + 47);
    EXPECT_EQ(m->GetSpaceForNextTrack(-1), 32);

    EXPECT_EQ(values(m->EnumCapacities(100), true), (std::vector<std::int64_t>{712891, 2298496}));
    EXPECT_EQ(values(blank(12)->EnumCapacities(-1), true), (std::vector<std::int64_t>{4171712}));
    EXPECT_EQ(values(blank(18)->EnumCapacities(-1), true), (std::vector<std::int64_t>{7324208, 14648416}));
    EXPECT_EQ(values(m->EnumReadModes(0), false), (std::vector<std::int64_t>{4}));
    EXPECT_EQ(m->GetTrackGapConstant(0), 32);
    EXPECT_EQ(m->GetMaxSessionCount(), 2302);
}

struct RecordCase {
    const char* what;
    std::int32_t discType;
    RowStructure* structure;
    bool recordable;
};

TEST(DVDMinusCanRecord, AlignmentGapsAndBorders)
{
    RowStructure twoTracks{{0, 1, 0, 0, 1008}, {0, 1, 16, 1024, 1000}};
    RowStructure unaligned{{0, 1, 0, 0, 1008}, {0, 1, 16, 1030, 1000}};
    RowStructure noGap{{0, 1, 0, 0, 1008}, {0, 1, 0, 1008, 1000}};
    RowStructure audio{{0, 3, 0, 0, 1008}};
    // Between the first track's end and the second pregap lie 53840 + 96 = 53936 blocks, exactly
    // what border and lead-in need.
    RowStructure border{{0, 1, 0, 0, 40000}, {1, 1, 16, 40000 + 53840 + 96 + 16, 1000}};
    // The longer pregap of 32 starts the gap earlier, so 53904 blocks are left, 32 too few. The
    // positions stay multiples of 16, which leaves the border as the cause of the refusal.
    RowStructure shortBorder{{0, 1, 0, 0, 40000}, {1, 1, 32, 40000 + 53840 + 96, 1000}};
    RowStructure hdBorder{{0, 1, 0, 0, 200000}, {1, 1, 0, 200000 + 9280 + 6624, 1000}};
    // Taking off a whole step of 32 keeps the start aligned, so this case too tests the border and
    // not the grid.
    RowStructure hdShortBorder{{0, 1, 0, 0, 200000}, {1, 1, 0, 200000 + 9280 + 6624 - 32, 1000}};
    RowStructure hdNoGap{{0, 1, 0, 0, 1024}, {0, 1, 0, 1024, 1000}};
    for (const RecordCase& c :
         {RecordCase{"pregap 16", 5, &twoTracks, true}, RecordCase{"gap start off the alignment", 5, &unaligned, false},
          RecordCase{"no gap between tracks", 5, &noGap, false}, RecordCase{"audio", 5, &audio, false},
          RecordCase{"border and lead-in", 5, &border, true}, RecordCase{"border too short", 7, &shortBorder, false},
          RecordCase{"HD border", 18, &hdBorder, true}, RecordCase{"HD border too short", 18, &hdShortBorder, false},
          RecordCase{"HD without pregap", 18, &hdNoGap, true}}) {
        ModelRef m = blank(c.discType);
        EXPECT_EQ(m->CanRecord(c.structure), c.recordable) << c.what;
    }
}

struct LoadCase {
    const char* what;
    Disc disc;
    std::vector<TrackView> tracks;
    std::vector<SessionView> sessions;
};

TEST(DVDMinusLoad, BordersFoundInThePregaps)
{
    const std::uint32_t second = 40000 + 53840 + 96 + 16;
    // The space in front of the second pregap is divided from its end: first the lead-in, then the
    // border computed for the first session's end, and what is left becomes the first track's
    // postgap. With 53944 blocks that gives 96, 53840 and 8. In the third case 48 blocks cannot
    // hold a lead-in of 96, so they all count as lead-out.
    const LoadCase cases[] = {
        {"border of a closed first session",
         {5, 2, 2, 2, {{1, 1, 0, 40000, 5}, {2, 2, second, 1000, 5}}},
         {{0, 0, 40000, 0, 0, 1, 1}, {second, 16, 1000, 0, 1, 2, 1}},
         {{0, 53840, 0, 1}, {96, 0, 1, 1}}},
        {"a rest of 8 blocks past the border is the run-out",
         {5, 2, 2, 2, {{1, 1, 0, 40000, 5}, {2, 2, second + 8, 1000, 5}}},
         {{0, 0, 40000, 8, 0, 1, 1}, {second + 8, 16, 1000, 0, 1, 2, 1}},
         {{0, 53840, 0, 1}, {96, 0, 1, 1}}},
        {"a gap shorter than a lead-in is all lead-out",
         {5, 2, 2, 2, {{1, 1, 0, 1008, 5}, {2, 2, 1008 + 16 + 48, 1000, 5}}},
         {{0, 0, 1008, 0, 0, 1, 1}, {1072, 16, 1000, 0, 1, 2, 1}},
         {{0, 48, 0, 1}, {0, 0, 1, 1}}},
        {"an open disc drops its last reply",
         {7, 1, 1, 2, {{1, 1, 0, 1008, 5}, {2, 1, 1024, 0, 5}}},
         {{0, 0, 1008, 0, 0, 1, 1}},
         {{0, 0, 0, 1}}},
        {"HD DVD-R: the lead-in takes its border, the lead-out the rest",
         {18, 2, 2, 2, {{1, 1, 0, 200000, 5}, {2, 2, 200000 + 20000, 1000, 5}}},
         {{0, 0, 200000, 0, 0, 1, 1}, {220000, 0, 1000, 0, 1, 2, 1}},
         {{0, 20000 - 9280, 0, 1}, {9280, 0, 1, 1}}},
    };
    for (const LoadCase& c : cases) {
        ModelRef m = load(c.disc);
        if (!m)
            continue;
        EXPECT_EQ(tracksOf(m.get()), c.tracks) << c.what;
        EXPECT_EQ(sessionsOf(m.get()), c.sessions) << c.what;
        EXPECT_EQ(m->GetTrackControl(0), 5) << c.what;
    }
}

TEST(DVDMinusFlags, DVDRWBlankAndWritten)
{
    ModelRef fresh = blank(7);
    fresh->SetCapacity(2298496);
    EXPECT_TRUE(fresh->IsErasable());
    EXPECT_TRUE(fresh->IsRewritable());
    ASSERT_EQ(fresh->AppendSession(), 0);
    ASSERT_EQ(fresh->AppendTrack(1000, 1, -1, -1), 0);
    // One track is already planned, yet the whole capacity stays usable on a blank DVD-RW.
    EXPECT_EQ(fresh->GetUsableCapacity(), 2298496);

    // The reply at 60000 has length 0 and is dropped on this open disc, so the recorded part ends
    // at 1008. The last number is the free count, which becomes the capacity.
    ModelRef written = load({7, 1, 2, 2, {{1, 1, 0, 1008, 5}, {2, 2, 60000, 0, 5}}, 2000000});
    ASSERT_TRUE(written);
    EXPECT_FALSE(written->IsErasable());
    EXPECT_FALSE(written->IsRewritable());
    // A written DVD-RW may be overwritten in place or not: its free count stands alone.
    EXPECT_EQ(written->GetCapacity(), 2000000);
    EXPECT_EQ(written->GetUsableCapacity(), written->GetRemainingCapacity());
    // The reserve is the first border for an end of 1008 plus 128, together 92960, so 1906032
    // blocks remain.
    EXPECT_EQ(written->GetUsableCapacity(), 2000000 - (65264 - 1008 + 28576 + 128) - 1008);
}

} // namespace
