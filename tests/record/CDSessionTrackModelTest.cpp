// The CD layout rules: default gaps and the 300-block minimum of appended tracks, the
// lead-in and lead-outs between sessions, what a CD can record, the space and reserve.
#include "ModelTestSupport.h"

#include "orbx/IOptionsFilter.h"

#include <gtest/gtest.h>

using namespace orbx;
using namespace modeltest;

namespace {

// Both append calls answer with the zero-based index of what they added, or with -1 when they
// refuse. A new session is refused while the last one holds no track, so a test that wants several
// sessions has to append them and their tracks in turn.
TEST(CDAppend, SessionsNeedATrackBeforeTheNext)
{
    ModelRef m = blank(1);
    ASSERT_EQ(m->AppendSession(), 0);
    EXPECT_EQ(m->GetSessionLeadIn(0), 0);
    EXPECT_EQ(m->AppendSession(), -1);
    ASSERT_EQ(m->AppendTrack(1000, 1, -1, -1), 0);
    EXPECT_EQ(m->AppendSession(), 1);

    ModelRef none = blank(1);
    EXPECT_EQ(none->AppendTrack(1000, 1, -1, -1), -1);  // no session to hold it
    EXPECT_EQ(none->GetTrackCount(), 0);
}

TEST(CDAppend, FirstTrackAndTheMinimumLength)
{
    ModelRef m = blank(1);
    ASSERT_EQ(m->AppendSession(), 0);
    // The arguments are length, mode, pregap and postgap, and -1 asks for the default. A view row
    // reads start, pregap, length, postgap, session, number and mode, so the 100 blocks asked for
    // come back as 300 behind a pregap of 150.
    ASSERT_EQ(m->AppendTrack(100, 3, -1, -1), 0);
    EXPECT_EQ(tracksOf(m.get()), (std::vector<TrackView>{{0, 150, 300, 0, 0, 1, 3}}));
    EXPECT_EQ(m->GetTrackControl(0), 0);
    ASSERT_EQ(m->AppendTrack(250, 1, -1, 1), 1);  // raised with its postgap to 300
    // 250 blocks and a postgap of 1 make 251, which is short of 300. The length is raised and the
    // postgap kept: 299 + 1 = 300.
    EXPECT_EQ(m->GetTrackLength(1), 299);
    EXPECT_EQ(m->GetTrackPostgap(1), 1);
    EXPECT_EQ(m->GetTrackControl(1), 4);

    ModelRef late = blank(1);
    ASSERT_EQ(late->AppendSession(), 0);
    ASSERT_EQ(late->AppendTrack(5000, 1, 400, -1), 0);  // a longer first pregap moves the start
    // The first 150 blocks of pregap lie before block 0. A track with the default pregap therefore
    // starts at 0, and one with 400 starts at 400 - 150 = 250.
    EXPECT_EQ(late->GetTrackStart(0), 250);
}

struct PregapCase {
    std::int32_t previousMode, mode;
    std::int64_t pregap;
};

// The pregap grows from 150 to 225 where the mode changes and the new mode is not 3. The rule is
// not symmetric: 3 to 1 gets 225, but 2 to 3 stays at 150.
TEST(CDAppend, DefaultPregapFollowsAChangeOfMode)
{
    for (const PregapCase& c : {PregapCase{3, 1, 225}, PregapCase{1, 1, 150}, PregapCase{1, 2, 225},
                                PregapCase{2, 3, 150}, PregapCase{3, 3, 150}}) {
        ModelRef m = blank(1);
        ASSERT_EQ(m->AppendSession(), 0);
        ASSERT_EQ(m->AppendTrack(1000, c.previousMode, -1, -1), 0);
        ASSERT_EQ(m->AppendTrack(1000, c.mode, -1, -1), 1);
        EXPECT_EQ(m->GetTrackPregap(1), c.pregap) << c.previousMode << " -> " << c.mode;
        // The first track fills blocks 0 to 999 without a postgap, so the second starts at 1225 or
        // at 1150.
        EXPECT_EQ(m->GetTrackStart(1), 1000 + c.pregap);
        EXPECT_EQ(m->GetTrackNumber(1), 2);
    }
}

TEST(CDAppend, TrackAtOnceTakesTheRunOutAndRefusesOtherPregaps)
{
    ModelRef m = blank(1);
    m->SetDefaultWriteMode(1);
    ASSERT_EQ(m->AppendSession(), 0);
    EXPECT_EQ(m->AppendTrack(1000, 1, 100, -1), -1);  // first track
    EXPECT_EQ(m->GetTrackCount(), 0);
    EXPECT_EQ(m->GetSessionTrackCount(0), 0);
    ASSERT_EQ(m->AppendTrack(1000, 1, -1, -1), 0);
    EXPECT_EQ(m->GetTrackPostgap(0), 2);
    // Views taken before the refused call are compared with views taken after it: a refusal must
    // leave tracks and sessions exactly as they were, not half appended.
    const auto tracks = tracksOf(m.get());
    const auto sessions = sessionsOf(m.get());
    EXPECT_EQ(m->AppendTrack(1000, 1, 100, -1), -1);  // a later track
    EXPECT_EQ(tracksOf(m.get()), tracks);
    EXPECT_EQ(sessionsOf(m.get()), sessions);
    ASSERT_EQ(m->AppendTrack(1000, 1, 150, -1), 1);  // the default, asked for by value
    // The first track ends at 1000 + 2 = 1002 with its run-out, and the pregap of 150 puts the
    // second at 1152.
    EXPECT_EQ(m->GetTrackStart(1), 1002 + 150);
}

TEST(CDAppend, SecondTrackFixesAnOpenWriteMode)
{
    ModelRef m = blank(1);
    ASSERT_EQ(m->AppendSession(), 0);
    ASSERT_EQ(m->AppendTrack(1000, 1, -1, -1), 0);
    // Created before the second track but questioned after it, this filter must still show no
    // keys. It keeps the state of the moment it was made.
    Ref<IOptionsFilter> before = Ref<IOptionsFilter>::adopt(m->CreateSessionOptionsFilter(0));
    ASSERT_EQ(m->AppendTrack(1000, 1, -1, -1), 1);
    Ref<IOptionsFilter> after = Ref<IOptionsFilter>::adopt(m->CreateSessionOptionsFilter(0));
    ASSERT_TRUE(before && after);
    EXPECT_EQ(before->GetKeyCount(), 0);
    // Starting at -1 keeps an output that was never written from passing as the expected 0.
    std::int32_t mode = -1;
    EXPECT_TRUE(after->GetDefault(5, &mode));
    EXPECT_EQ(mode, 0);

    ModelRef asked = blank(1);
    ASSERT_EQ(asked->AppendSession(), 0);
    ASSERT_EQ(asked->AppendTrack(1000, 1, 200, -1), 0);  // a pregap of its own fixes it too
    Ref<IOptionsFilter> fixed = Ref<IOptionsFilter>::adopt(asked->CreateSessionOptionsFilter(0));
    ASSERT_TRUE(fixed);
    EXPECT_EQ(fixed->GetKeyCount(), 1);
}

TEST(CDAppend, LaterSessionsStartBehindLeadOutAndLeadIn)
{
    ModelRef m = blank(1);
    ASSERT_EQ(m->AppendSession(), 0);
    ASSERT_EQ(m->AppendTrack(1000, 1, -1, -1), 0);
    ASSERT_EQ(m->AppendSession(), 1);
    ASSERT_EQ(m->AppendTrack(1000, 1, -1, -1), 1);
    // The sum is 12400: the first track's end, the first session's lead-out, the second one's
    // lead-in and the default pregap.
    EXPECT_EQ(m->GetTrackStart(1), 1000 + 6750 + 4500 + 150);
    EXPECT_EQ(m->GetTrackPregap(1), 150);  // no mode-change pregap across sessions
    ASSERT_EQ(m->AppendSession(), 2);
    ASSERT_EQ(m->AppendTrack(1000, 3, -1, -1), 2);
    // The second track ends at 13400, so the third starts at 20300. The lead-out behind the second
    // session is 2250, not the 6750 that follows the first.
    EXPECT_EQ(m->GetTrackStart(2), m->GetTrackEnd(1) + 2250 + 4500 + 150);
    // A session row reads lead-in, lead-out, first track and track count. The last session shows a
    // lead-out of 0, as a lead-out appears once another session is appended behind it.
    EXPECT_EQ(sessionsOf(m.get()),
              (std::vector<SessionView>{{0, 6750, 0, 1}, {4500, 2250, 1, 1}, {4500, 0, 2, 1}}));
    // A session starts at its lead-in, directly behind the lead-out before it, here at block 7750.
    EXPECT_EQ(m->GetSessionStart(1), 1000 + 6750);
    EXPECT_EQ(m->GetTotalSize(), m->GetTrackEnd(2));
}

TEST(CDAppend, NinetyNineSessionsAtMost)
{
    ModelRef m = blank(1);
    for (int s = 0; s < 99; ++s) {
        ASSERT_EQ(m->AppendSession(), s);
        ASSERT_GE(m->AppendTrack(300, 1, -1, -1), 0);
    }
    EXPECT_EQ(m->AppendSession(), -1);
    EXPECT_EQ(m->GetMaxSessionCount(), 99);
    EXPECT_EQ(m->GetMaxTrackCount(), 99);
    EXPECT_EQ(m->GetMaxTracksPerSession(), 99);
}

struct RecordCase {
    const char* what;
    RowStructure* structure;
    bool recordable;
};

TEST(CDCanRecord, GapsLengthsAndCounts)
{
    // Second session: its first pregap starts 11249 or 11250 blocks after the first ends.
    RowStructure gap11249{{0, 1, 150, 0, 1000}, {1, 1, 150, 1000 + 11249 + 150, 1000}};
    RowStructure gap11250{{0, 1, 150, 0, 1000}, {1, 1, 150, 1000 + 11250 + 150, 1000}};
    // From the third session on, 2250 + 4500 = 6750 blocks are enough, where the second session
    // needs 6750 + 4500 = 11250.
    RowStructure third6750{{0, 1, 150, 0, 1000}, {1, 1, 150, 12400, 1000}, {2, 1, 150, 13400 + 6750 + 150, 500}};
    RowStructure third6749{{0, 1, 150, 0, 1000}, {1, 1, 150, 12400, 1000}, {2, 1, 150, 13400 + 6749 + 150, 500}};
    // The 300-block minimum counts length plus postgap and spares the last track: 299 fails, 298 +
    // 2 passes, and a closing track of 10 passes.
    RowStructure shortInner{{0, 1, 150, 0, 299}, {0, 1, 150, 449, 1000}};
    RowStructure shortWithPostgap{{0, 1, 150, 0, 298, 2}, {0, 1, 150, 450, 1000}};
    RowStructure shortLast{{0, 3, 150, 0, 1000}, {0, 3, 150, 1150, 10}};
    RowStructure empty{};
    for (const RecordCase& c : {RecordCase{"gap 11249", &gap11249, false}, RecordCase{"gap 11250", &gap11250, true},
                                RecordCase{"third session after 6750", &third6750, true},
                                RecordCase{"third session after 6749", &third6749, false},
                                RecordCase{"short inner track", &shortInner, false},
                                RecordCase{"300 with its postgap", &shortWithPostgap, true},
                                RecordCase{"short last track", &shortLast, true},
                                RecordCase{"empty", &empty, false}}) {
        ModelRef m = blank(1);
        EXPECT_EQ(m->CanRecord(c.structure), c.recordable) << c.what;
    }
}

TEST(CDCanRecord, NinetyNineTracksAtMost)
{
    ModelRef source = blank(1);
    ASSERT_EQ(source->AppendSession(), 0);
    for (int t = 0; t < 99; ++t)
        ASSERT_EQ(source->AppendTrack(300, 1, -1, -1), t);
    ModelRef m = blank(1);
    EXPECT_TRUE(m->CanRecord(source.get()));
    // Appending does not stop at 99, so the source can grow to 100 tracks. The limit shows in
    // CanRecord, which then refuses it.
    ASSERT_EQ(source->AppendTrack(300, 1, -1, -1), 99);
    EXPECT_FALSE(m->CanRecord(source.get()));
}

TEST(CDCapacity, ReserveSpaceAndRemainingCapacity)
{
    ModelRef m = blank(1);
    m->SetCapacity(360000);
    EXPECT_EQ(m->GetClosingReserve(), 0);
    EXPECT_EQ(m->GetSpaceForNextTrack(-1), 360000);
    ASSERT_EQ(m->AppendSession(), 0);
    // 11700 is 6750 + 4500 + 450, and the 7200 expected further down is 2250 + 4500 + 450. The
    // reserve thus follows the gap to the next session and shrinks after the first.
    EXPECT_EQ(m->GetClosingReserve(), 11700);
    ASSERT_EQ(m->AppendTrack(100000, 1, -1, 5), 0);
    EXPECT_EQ(m->GetSpaceForNextTrack(-1), 360000 - 100000 - 150);  // the postgap is not taken off
    EXPECT_EQ(m->GetSpaceForNextTrack(1000), 360000 - 100000 - 1000);
    EXPECT_EQ(m->GetRemainingCapacity(), 360000 - 11700 - 100005);
    EXPECT_EQ(m->GetUsableCapacity(), m->GetRemainingCapacity());
    ASSERT_EQ(m->AppendSession(), 1);
    EXPECT_EQ(m->GetClosingReserve(), 7200);
    m->Close();
    // The new empty session starts behind the first one's lead-out; closed, nothing is kept back.
    EXPECT_EQ(m->GetRemainingCapacity(), 360000 - 100005 - 6750);

    ModelRef full = blank(1);
    full->SetCapacity(10000);
    ASSERT_EQ(full->AppendSession(), 0);
    ASSERT_EQ(full->AppendTrack(9551, 1, -1, -1), 0);
    // 10000 - 9551 - 150 leaves 299, one block short of the minimum track, so the answer is -1 and
    // not the rest. One more block of capacity gives 300.
    EXPECT_EQ(full->GetSpaceForNextTrack(-1), -1);  // 299 left
    EXPECT_EQ(full->GetRemainingCapacity(), 10000 - 11700 - 9551);  // may be negative
    full->SetCapacity(10001);
    EXPECT_EQ(full->GetSpaceForNextTrack(-1), 300);
}

TEST(CDLists, CapacitiesModesAndAnswers)
{
    ModelRef m = blank(1);
    // The argument does not cut this list: a limit of 1000 still yields capacities far above it.
    EXPECT_EQ(values(m->EnumCapacities(1000), true),
              (std::vector<std::int64_t>{81000, 94500, 283500, 333000, 360000}));
    EXPECT_EQ(values(m->EnumTrackModes(), false), (std::vector<std::int64_t>{3, 1, 2}));
    EXPECT_EQ(values(m->EnumReadModes(0), false), (std::vector<std::int64_t>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(values(m->EnumListA(0), false).empty());
    EXPECT_TRUE(m->HasReadMode(3));
    EXPECT_FALSE(m->HasReadMode(5));
    EXPECT_TRUE(m->IsTrackModeSupported(0));
    EXPECT_TRUE(m->SupportsPregapControl());
    EXPECT_FALSE(m->HasConstantGaps());
    // 152 equals the default pregap of 150 plus the run-out of 2 that track at once adds.
    EXPECT_EQ(m->GetTrackGapConstant(0), 152);
    EXPECT_FALSE(m->IsErasable());
    EXPECT_FALSE(m->IsRewritable());
    ModelRef rw = blank(2);
    EXPECT_FALSE(rw->IsErasable());
    EXPECT_FALSE(rw->IsRewritable());
}

} // namespace
