// The session/track structure over session records, called slot by slot through the raw
// vtable as a host calls it.
#include "DiscTestSupport.h"

#include "disc/CSessionDescriptor2STStruct.h"

#include <gtest/gtest.h>

using namespace orbx;
using namespace disctest;

namespace {

// One row per track, in the order the tests write their brace lists. Control and number are
// spelled out here because the getters for both are checked below.
struct TrackSpec {
    std::int32_t type, pregap, start, length, control, number;
};

// Builds one session's record. The default layout is made for exactly as many entries as the list
// has, so the index in the loop stays within it; an argument of 0 leaves the lead-in length at
// zero.
SessionLayoutPtr record(std::int32_t leadIn, std::initializer_list<TrackSpec> tracks)
{
    SessionLayoutPtr layout = MakeDefaultLayout(static_cast<std::uint32_t>(tracks.size()));
    layout->leadInLength = leadIn;
    std::uint32_t i = 0;
    for (const TrackSpec& t : tracks) {
        SessionTrackEntry& e = layout->track(i++);
        // Filled by position, so the order must match the fields of SessionTrackEntry. The
        // constant 8 takes the fifth place, between length and control, and is the same for each
        // track.
        e = {t.type, t.pregap, t.start, t.length, 8, t.control, t.number};
    }
    return layout;
}

class Structure : public ::testing::Test {
protected:
    // The object is counted from creation with one reference held by the fixture. A result of 0
    // shows that the test gave back every reference it took; a test that adds some must release
    // them before it ends.
    void TearDown() override
    {
        if (structure) {
            EXPECT_EQ(structure->Release(), 0);
        }
    }
    // The cast to the interface has to come before the conversion to void*, because after that the
    // compiler can no longer adjust the address to the part of the object that holds the
    // interface's vtable.
    void* slots() const { return static_cast<ISessionTrackStructure*>(structure); }
    // The return type is given by the caller and is not checked against the slot, so a slot that
    // yields 64 bits has to go through i64 instead.
    std::int32_t i32(int slot, std::int32_t a) const { return callSlot<std::int32_t>(slots(), slot, a); }
    std::int64_t i64(int slot, std::int32_t a) const { return callSlot<std::int64_t>(slots(), slot, a); }

    // The constructor's 1 is what slot 4 reports as the disc type, both here without records and
    // after Clear.
    CSessionDescriptor2STStruct* structure = new CSessionDescriptor2STStruct(1);
};

TEST_F(Structure, WithoutRecordsItIsEmpty)
{
    EXPECT_EQ(callSlot<std::int32_t>(slots(), 4), 1);   // GetDiscType
    EXPECT_EQ(callSlot<std::int32_t>(slots(), 5), 0);   // GetTrackCount
    EXPECT_EQ(callSlot<std::int32_t>(slots(), 19), 0);  // GetSessionCount
    EXPECT_TRUE(callSlot<bool>(slots(), 30));           // IsEmpty
    EXPECT_EQ(callSlot<std::int64_t>(slots(), 33), 0);  // GetTotalSize
    EXPECT_EQ(i32(14, 0), -1);                          // GetTrackSession
    EXPECT_EQ(i32(15, 0), -1);                          // GetTrackIndexInSession
    EXPECT_EQ(i64(23, 0), 0);                           // GetSessionStart
    EXPECT_FALSE(callSlot<bool>(slots(), 29));          // IsFinalized
}

TEST_F(Structure, OneSessionStartsAtItsFirstPregap)
{
    auto layout = record(0, {{1, 150, 0, 600, 4, 1}, {3, 150, 750, 250, 0, 2}});
    EXPECT_EQ(structure->AddSessionLayout(layout.get()), 0);
    EXPECT_FALSE(callSlot<bool>(slots(), 30));
    EXPECT_EQ(callSlot<std::int32_t>(slots(), 5), 2);
    // The first track's start less its pregap: 0 - 150 = -150.
    EXPECT_EQ(i64(23, 0), -150);                        // GetSessionStart
    // From the session's start to the end of its last track: 750 + 250 - (-150) = 1150. With a
    // single session the total size is the same.
    EXPECT_EQ(i64(22, 0), 1150);                        // GetSessionLength
    EXPECT_EQ(callSlot<std::int64_t>(slots(), 33), 1150);
    EXPECT_EQ(i64(24, 0), 0);                           // GetSessionLeadIn
    EXPECT_EQ(i64(25, 0), 0);                           // GetSessionLeadOut

    EXPECT_EQ(i64(6, 1), 150);                          // GetTrackPregap
    EXPECT_EQ(i64(7, 1), 750);                          // GetTrackStart
    EXPECT_EQ(i64(8, 1), 250);                          // GetTrackLength
    EXPECT_EQ(i64(9, 1), 0);                            // GetTrackPostgap
    EXPECT_EQ(i64(10, 1), 1000);                        // GetTrackEnd
    EXPECT_EQ(i32(11, 0), 1);                           // GetTrackType
    EXPECT_EQ(i32(11, 1), 3);
    EXPECT_EQ(i32(12, 0), 4);                           // GetTrackControl
    EXPECT_EQ(i32(12, 1), 0);
    EXPECT_EQ(i32(13, 1), 2);                           // GetTrackNumber
    // Index 4 lies past the two tracks and still gives 5, so this answer is index plus one and
    // doesn't come from a record, unlike the track number above.
    EXPECT_EQ(i32(26, 4), 5);                           // GetNumberForIndex
}

TEST_F(Structure, LaterSessionsStartWhereTheOneBeforeEnds)
{
    auto first = record(0, {{1, 150, 0, 600, 4, 1}, {1, 0, 600, 400, 4, 2}});
    auto second = record(6750, {{1, 150, 12000, 500, 4, 3}});
    EXPECT_EQ(structure->AddSessionLayout(first.get()), 0);
    // The return value is the index of the new session, counted from 0.
    EXPECT_EQ(structure->AddSessionLayout(second.get()), 1);

    EXPECT_EQ(callSlot<std::int32_t>(slots(), 5), 3);
    EXPECT_EQ(callSlot<std::int32_t>(slots(), 19), 2);
    EXPECT_EQ(i32(20, 0), 2);                           // GetSessionTrackCount
    EXPECT_EQ(i32(20, 1), 1);
    EXPECT_EQ(i32(14, 2), 1);                           // track 2 is in session 1 ...
    EXPECT_EQ(i32(15, 2), 0);                           // ... its first track
    EXPECT_EQ(i32(14, 3), -1);                          // past the last track
    EXPECT_EQ(i32(15, 3), -1);
    // Session and index within it are turned into an index over the whole disc: session 0 holds
    // two tracks, so the first of session 1 is track 2.
    EXPECT_EQ(callSlot<std::int32_t>(slots(), 21, std::int32_t(1), std::int32_t(0)), 2);  // GetDiscTrackIndex
    EXPECT_EQ(callSlot<std::int32_t>(slots(), 21, std::int32_t(0), std::int32_t(1)), 1);

    // The first session ends at 600 + 400 = 1000, and the second starts right there. Taking its
    // own pregap would give 12000 - 150 = 11850.
    EXPECT_EQ(i64(23, 1), 1000);                        // not 12000 less its pregap
    EXPECT_EQ(i64(24, 1), 6750);                        // the record's lead-in blocks
    EXPECT_EQ(i64(22, 1), 12500 - 1000);
    // Spans from -150 to 12500, which equals the two session lengths added: 1150 + 11500 = 12650.
    EXPECT_EQ(callSlot<std::int64_t>(slots(), 33), 12500 + 150);
    EXPECT_EQ(i64(16, 0), 152);                         // GetTrackGapConstant
    EXPECT_EQ(i64(16, 3), 152);
    // The index plays no part in this slot, so even a negative one gets the constant.
    EXPECT_EQ(i64(16, -7), 152);
}

// Indexes outside the counts read no record: the getters answer 0, the lookups -1.
TEST_F(Structure, IndexesOutsideTheCountsReadNothing)
{
    auto first = record(0, {{1, 150, 0, 600, 4, 1}, {1, 0, 600, 400, 4, 2}});
    auto second = record(6750, {{1, 150, 12000, 500, 4, 3}});
    structure->AddSessionLayout(first.get());
    structure->AddSessionLayout(second.get());
    // With three tracks, 3 is the first index out of range; the negative values check the lower
    // bound.
    for (std::int32_t t : {3, 4, 1000, -1, INT32_MIN}) {
        SCOPED_TRACE(t);
        for (int slot : {6, 7, 8, 9, 10})
            EXPECT_EQ(i64(slot, t), 0) << slot;
        for (int slot : {11, 12, 13})
            EXPECT_EQ(i32(slot, t), 0) << slot;
        EXPECT_EQ(i32(14, t), -1);
        EXPECT_EQ(i32(15, t), -1);
    }
    for (std::int32_t s : {2, 50, -1}) {
        SCOPED_TRACE(s);
        EXPECT_EQ(i32(20, s), 0);
        for (int slot : {22, 23, 24, 25})
            EXPECT_EQ(i64(slot, s), 0) << slot;
        EXPECT_EQ(callSlot<std::int32_t>(slots(), 21, s, std::int32_t(0)), -1);
    }
    // Session 1 exists but has one track, so its index 1 must fail and not run on.
    EXPECT_EQ(callSlot<std::int32_t>(slots(), 21, std::int32_t(1), std::int32_t(1)), -1);
    EXPECT_EQ(callSlot<std::int32_t>(slots(), 21, std::int32_t(0), std::int32_t(-1)), -1);
}

TEST_F(Structure, WordsAreWidenedAsTheyCount)
{
    // The same word, -1, is widened in two ways: as a count it becomes 4294967295, while a start
    // or pregap stays negative.
    auto layout = record(-1, {{2, -10, -5000, -1, 4, 1}});
    structure->AddSessionLayout(layout.get());
    EXPECT_EQ(i64(6, 0), -10);                          // addresses and pregaps keep their sign
    EXPECT_EQ(i64(7, 0), -5000);
    EXPECT_EQ(i64(8, 0), 0xFFFFFFFFll);                 // block counts do not
    EXPECT_EQ(i64(24, 0), 0xFFFFFFFFll);
}

TEST_F(Structure, RecordsAreCopiedAndClearedTogether)
{
    auto layout = record(0, {{1, 150, 0, 600, 4, 1}});
    auto empty = MakeDefaultLayout(0);
    empty->leadInLength = 11;
    structure->AddSessionLayout(layout.get());
    // A record without tracks is still added as a session and takes the next index.
    EXPECT_EQ(structure->AddSessionLayout(empty.get()), 1);
    // Changing the caller's record and then letting both go must not show in the structure, which
    // keeps start 0.
    layout->track(0).start = 99;
    layout.reset();
    empty.reset();
    EXPECT_EQ(i64(7, 0), 0);
    EXPECT_EQ(i32(20, 1), 0);
    EXPECT_EQ(i64(24, 1), 11);
    // The first session ends at 0 + 600, and with no track to extend it this one has length 0.
    EXPECT_EQ(i64(23, 1), 600);                         // a session without tracks starts where the last ended
    EXPECT_EQ(i64(22, 1), 0);

    structure->SetFlag(true);
    structure->SetInt64Value(333000);
    EXPECT_TRUE(callSlot<bool>(slots(), 29));
    EXPECT_EQ(callSlot<std::int64_t>(slots(), 32), 333000);  // GetCapacity
    // Clear drops the sessions together with the flag and the value set above, but leaves the disc
    // type alone.
    structure->Clear();
    EXPECT_TRUE(callSlot<bool>(slots(), 30));
    EXPECT_FALSE(callSlot<bool>(slots(), 29));
    EXPECT_EQ(callSlot<std::int64_t>(slots(), 32), 0);
    EXPECT_EQ(callSlot<std::int32_t>(slots(), 4), 1);
    // A null record is refused with -1, which can't be mistaken for a session index.
    EXPECT_EQ(structure->AddSessionLayout(nullptr), -1);
}

TEST_F(Structure, TheModelsListsAreEmpty)
{
    EXPECT_EQ(callSlot<void*>(slots(), 17, std::int32_t(0)), nullptr);  // EnumListA
    EXPECT_FALSE(callSlot<bool>(slots(), 18, std::int32_t(0)));          // HasListA
    EXPECT_EQ(callSlot<void*>(slots(), 27, std::int32_t(0)), nullptr);  // EnumReadModes
    EXPECT_FALSE(callSlot<bool>(slots(), 28, std::int32_t(4)));          // HasReadMode
    EXPECT_EQ(callSlot<std::int32_t>(slots(), 31), 0);                   // GetModelValue
}

TEST_F(Structure, CopiesKeepTheSessionsButNotTheFlagOrTheValue)
{
    auto first = record(0, {{1, 150, 0, 600, 4, 1}, {1, 0, 600, 400, 4, 2}});
    auto second = record(6750, {{3, 150, 12000, 500, 0, 3}});
    structure->AddSessionLayout(first.get());
    structure->AddSessionLayout(second.get());
    structure->SetFlag(true);
    structure->SetInt64Value(359849);

    // The argument is an interface number, one of those slot 2 accepts; an unknown one such as 5
    // yields null.
    void* copy = callSlot<void*>(slots(), 3, std::int32_t(130));  // CreateCopy
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, slots());
    EXPECT_EQ(callSlot<std::int32_t>(copy, 4), 1);
    EXPECT_EQ(callSlot<std::int32_t>(copy, 19), 2);
    EXPECT_EQ(callSlot<std::int32_t>(copy, 5), 3);
    EXPECT_EQ(callSlot<std::int64_t>(copy, 7, std::int32_t(2)), 12000);
    EXPECT_EQ(callSlot<std::int32_t>(copy, 11, std::int32_t(2)), 3);
    EXPECT_EQ(callSlot<std::int64_t>(copy, 24, std::int32_t(1)), 6750);
    EXPECT_FALSE(callSlot<bool>(copy, 29));
    EXPECT_EQ(callSlot<std::int64_t>(copy, 32), 0);
    structure->Clear();
    EXPECT_EQ(callSlot<std::int32_t>(copy, 19), 2);  // a snapshot of its own
    // The copy comes with a single reference owned by the caller, so one Release brings it to 0.
    // It must not be used after this.
    EXPECT_EQ(callSlot<std::int32_t>(copy, 1), 0);

    EXPECT_EQ(callSlot<void*>(slots(), 3, std::int32_t(5)), nullptr);
    void* main = callSlot<void*>(slots(), 3, std::int32_t(0));
    ASSERT_NE(main, nullptr);
    // This copy is ended through the destructor slot in place of Release; calling both would
    // destroy it twice.
    callSlot<void>(main, 34, std::uint32_t(1));  // the destructor slot
}

TEST_F(Structure, AnswersItsOwnNumbers)
{
    void* out = nullptr;
    EXPECT_TRUE(callSlot<bool>(slots(), 2, std::int32_t(130), &out));
    EXPECT_EQ(out, slots());
    EXPECT_TRUE(callSlot<bool>(slots(), 2, std::int32_t(0), &out));
    EXPECT_EQ(out, slots());
    // Preset to a non-null value, so that the null afterwards proves a refused query writes the
    // out pointer.
    out = reinterpret_cast<void*>(1);
    EXPECT_FALSE(callSlot<bool>(slots(), 2, std::int32_t(128), &out));
    EXPECT_EQ(out, nullptr);
    // One reference from creation, two from the successful queries and this one make 4; the
    // refused query added none. Three releases then leave the one that TearDown gives back.
    EXPECT_EQ(callSlot<std::int32_t>(slots(), 0), 4);  // AddRef
    EXPECT_EQ(callSlot<std::int32_t>(slots(), 1), 3);
    EXPECT_EQ(callSlot<std::int32_t>(slots(), 1), 2);
    EXPECT_EQ(callSlot<std::int32_t>(slots(), 1), 1);
}

} // namespace
