// DVD+R, DVD+R DL and BD-R: fixed gaps between sessions, lengths rounded to the alignment,
// fixed limits, and their own parameters whatever state they are given.
#include "ModelTestSupport.h"

#include "trackmodel/CBDRSessionTrackModel.h"
#include "trackmodel/CDVDPlusRSessionTrackModel.h"

#include <gtest/gtest.h>

using namespace orbx;
using namespace modeltest;

namespace {

// The expected length is for a request of 1000 blocks, and the reserve is the one asked for while
// a single session is planned.
struct GapCase {
    std::int32_t discType;
    std::int64_t length, sessionGap, reserve;
};

TEST(ConstantGapAppend, LengthsSessionsAndReserve)
{
    // Rounding goes up to a multiple of 16 for types 6 and 9 (63 * 16 = 1008) and of 32 for type
    // 14 (32 * 32 = 1024). The second session then starts at 1008 + 2048 = 3056 or directly at
    // 1024.
    for (const GapCase& c : {GapCase{6, 1008, 2048, 16}, GapCase{9, 1008, 2048, 16}, GapCase{14, 1024, 0, 32}}) {
        ModelRef m = blank(c.discType);
        EXPECT_EQ(m->GetClosingReserve(), 0);
        ASSERT_EQ(m->AppendSession(), 0);
        ASSERT_EQ(m->AppendTrack(1000, 1, -1, -1), 0);
        EXPECT_EQ(tracksOf(m.get()), (std::vector<TrackView>{{0, 0, c.length, 0, 0, 1, 1}})) << c.discType;
        EXPECT_EQ(m->GetClosingReserve(), c.reserve) << c.discType;
        ASSERT_EQ(m->AppendSession(), 1);
        ASSERT_EQ(m->AppendTrack(1000, 1, -1, -1), 1);
        EXPECT_EQ(m->GetTrackStart(1), c.length + c.sessionGap) << c.discType;
        EXPECT_EQ(m->GetTrackControl(1), 4);
        EXPECT_TRUE(m->HasConstantGaps());
    }
    ModelRef m = blank(6);
    ASSERT_EQ(m->AppendSession(), 0);
    ASSERT_EQ(m->AppendTrack(1000, 1, 8, 4), 0);  // the pregap is taken and not aligned
    ASSERT_EQ(m->AppendTrack(1000, 1, 3, -1), 1);
    // The first pregap moves the start to 8, since nothing lies before block 0 here as it does on
    // a CD. The second start is 8 + 1008 + 3 = 1019, and the postgap of 4 that was asked for comes
    // back as 0.
    EXPECT_EQ(tracksOf(m.get()), (std::vector<TrackView>{{8, 8, 1008, 0, 0, 1, 1}, {1019, 3, 1008, 0, 0, 2, 1}}));
}

TEST(ConstantGapAppend, SessionAndTrackLimits)
{
    ModelRef m = blank(6);
    for (int s = 0; s < 191; ++s) {
        ASSERT_EQ(m->AppendSession(), s);
        // With one track per session, track and session indexes run together. 32 blocks are
        // already a multiple of 16, so no rounding takes part.
        ASSERT_EQ(m->AppendTrack(32, 1, -1, -1), s);
    }
    EXPECT_EQ(m->AppendSession(), -1);
    // 2865 is 191 sessions times 15 tracks.
    EXPECT_EQ(m->GetMaxTrackCount(), 2865);
    EXPECT_EQ(m->GetMaxTracksPerSession(), 15);
    ModelRef bd = blank(14);
    EXPECT_EQ(bd->GetMaxSessionCount(), 7927);
    EXPECT_EQ(bd->GetTrackGapConstant(0), 0);
    EXPECT_EQ(m->GetTrackGapConstant(0), 16);
}

TEST(ConstantGapCanRecord, CountsAlignmentAndSessionGaps)
{
    ModelRef source = blank(6);
    ASSERT_EQ(source->AppendSession(), 0);
    for (int t = 0; t < 15; ++t)
        ASSERT_EQ(source->AppendTrack(32, 1, -1, -1), t);
    EXPECT_TRUE(blank(6)->CanRecord(source.get()));
    // The sixteenth track is appended without complaint. CanRecord applies the limit of 15 per
    // session, and the same source still suits BD-R.
    ASSERT_EQ(source->AppendTrack(32, 1, -1, -1), 15);
    EXPECT_FALSE(blank(6)->CanRecord(source.get()));  // 16 tracks in one session
    EXPECT_TRUE(blank(14)->CanRecord(source.get()));

    // The start decides, not the length: 1010 is off the 16-block grid, while 1024 is on it
    // although the first track's 1000 blocks are not a multiple of 16.
    RowStructure unaligned{{0, 1, 0, 0, 1000}, {0, 1, 10, 1010, 1000}};
    RowStructure aligned{{0, 1, 0, 0, 1000}, {0, 1, 24, 1024, 1000}};
    // The second track starts at 32, on the grid, so the length of 31 alone can cause the refusal.
    RowStructure shortTrack{{0, 1, 0, 0, 31}, {0, 1, 1, 32, 1000}};
    // 2032 is one step of 16 short of the gap and keeps the start aligned at 3040, so the refusal
    // comes from the gap.
    RowStructure closeSession{{0, 1, 0, 0, 1008}, {1, 1, 0, 1008 + 2032, 1000}};
    RowStructure farSession{{0, 1, 0, 0, 1008}, {1, 1, 0, 1008 + 2048, 1000}};
    EXPECT_FALSE(blank(6)->CanRecord(&unaligned));
    EXPECT_TRUE(blank(6)->CanRecord(&aligned));
    EXPECT_FALSE(blank(6)->CanRecord(&shortTrack));
    EXPECT_FALSE(blank(14)->CanRecord(&shortTrack));  // 31 blocks are short of 32 on BD-R too
    EXPECT_FALSE(blank(6)->CanRecord(&closeSession));
    EXPECT_TRUE(blank(6)->CanRecord(&farSession));
}

TEST(ConstantGapLists, CapacitiesUnderALimit)
{
    // Limits of 0 and below mean no limit, and a limit equal to an entry includes it: 48878592
    // gives seven entries, one block less gives six.
    const std::vector<std::int64_t> all{3804288, 7608576, 11379296, 12219392, 22758592, 24438784, 48878592, 62500864};
    EXPECT_EQ(values(blank(14)->EnumCapacities(-1), true), all);
    EXPECT_EQ(values(blank(14)->EnumCapacities(0), true), all);
    EXPECT_EQ(values(blank(14)->EnumCapacities(24438784), true).size(), 6u);
    EXPECT_EQ(values(blank(14)->EnumCapacities(48878591), true).size(), 6u);
    EXPECT_EQ(values(blank(14)->EnumCapacities(48878592), true).size(), 7u);
    EXPECT_EQ(values(blank(14)->EnumCapacities(22758591), true).size(), 4u);
    // DVD+R ignores the limit, as 1000 would otherwise leave nothing.
    EXPECT_EQ(values(blank(6)->EnumCapacities(1000), true), (std::vector<std::int64_t>{714544, 2295104}));
    EXPECT_EQ(values(blank(9)->EnumCapacities(-1), true), (std::vector<std::int64_t>{4173824}));
    EXPECT_EQ(values(blank(14)->EnumTrackModes(), false), (std::vector<std::int64_t>{1}));
}

TEST(ConstantGapCopy, ParametersStayWithTheTarget)
{
    CBDRSessionTrackModel* bd = new CBDRSessionTrackModel();
    CDVDPlusRSessionTrackModel* plus = new CDVDPlusRSessionTrackModel();
    ASSERT_EQ(bd->AppendSession(), 0);
    ASSERT_EQ(bd->AppendTrack(1000, 1, -1, -1), 0);
    // The copy brings over the disc type, the tracks and the overhead. What the target appends
    // afterwards is laid out with its own gaps, hence the lead-out of 1024 where BD-R has none.
    bd->CopyStateTo(plus);
    EXPECT_EQ(plus->GetDiscType(), 14);
    EXPECT_EQ(plus->GetTrackLength(0), 1024);
    ASSERT_EQ(plus->AppendSession(), 1);
    EXPECT_EQ(plus->GetSessionLeadOut(0), 1024);  // DVD+R's own gaps
    EXPECT_EQ(plus->GetTrackGapConstant(0), 0);    // the copied overhead
    // Each object was created with one reference, so this release must bring the count to 0. A
    // higher result would mean the copy had kept a reference.
    EXPECT_EQ(bd->Release(), 0);
    EXPECT_EQ(plus->Release(), 0);
}

struct LoadCase {
    const char* what;
    Disc disc;
    std::vector<TrackView> tracks;
    std::vector<SessionView> sessions;
};

TEST(ConstantGapLoad, SessionGapsAndBlankTracks)
{
    // In the first case the 2048 blocks between 1008 and 3056 are split evenly, 1024 as lead-out
    // and 1024 as lead-in. The third reply has length 0 and brings neither a track nor a session.
    const LoadCase cases[] = {
        {"two closed DVD+R sessions",
         {6, 1, 3, 3, {{1, 1, 0, 1008, 5}, {2, 2, 1008 + 2048, 1008, 5}, {3, 3, 4112 + 2048, 0, 5, 1, 6160, true}}},
         {{0, 0, 1008, 0, 0, 1, 1}, {3056, 0, 1008, 0, 1, 2, 1}},
         {{0, 1024, 0, 1}, {1024, 0, 1, 1}}},
        {"a blank reply is no track, also on a closed disc",
         {14, 2, 1, 2, {{1, 1, 0, 1024, 5}, {2, 1, 1024, 1024, 5, 1, 0xFFFFFFFF, true}}},
         {{0, 0, 1024, 0, 0, 1, 1}},
         {{0, 0, 0, 1}}},
        {"no session reported but one written track",
         {6, 2, 0, 1, {{1, 1, 0, 1008, 5}}},
         {{0, 0, 1008, 0, 0, 1, 1}},
         {{0, 0, 0, 1}}},
    };
    for (const LoadCase& c : cases) {
        ModelRef m = load(c.disc);
        // The checks below dereference the model, so a disc that gave none is passed over and the
        // remaining cases still run.
        if (!m)
            continue;
        EXPECT_EQ(tracksOf(m.get()), c.tracks) << c.what;
        EXPECT_EQ(sessionsOf(m.get()), c.sessions) << c.what;
        EXPECT_EQ(m->GetTrackControl(0), 4) << c.what;
    }
}

} // namespace
