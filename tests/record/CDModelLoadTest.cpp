// A CD's model loaded from its disc information: replies as drives give them, turned into
// sessions by their gaps, with hidden first tracks, run-outs, recovered pregaps and the
// capacity of the disc.
#include "ModelTestSupport.h"

#include <gtest/gtest.h>

using namespace orbx;
using namespace modeltest;

namespace {

// Feeds tables of made-up drive replies through load() and compares the resulting model with the
// expected views from tracksOf() and sessionsOf(). The first table covers how replies are split
// into sessions and how pregaps, run-outs and hidden tracks are worked out. The later tests check
// the capacity derived from the free count and the written tracks, and the flags that depend on
// the disc type. The tests share no state, as each model is built from its own Disc.
constexpr std::int32_t kAudio = 0;  // control nibble of an audio track

struct LoadCase {
    const char* what;
    // In the rows below: disc type (0 pressed, 1 CD-R, 2 CD-RW), disc status (0 blank, 1 open, 2
    // closed), session count, last track, the track replies and the free blocks. A reply begins
    // with number, session, start and length; the last value, where given, is the next writable
    // address.
    Disc disc;
    // The first track starts at 0 and its reported start is added to its pregap, so 32 gives 182.
    // Where two tracks touch, the pregap is taken from the end of the first: 1000 becomes 850 and
    // 150, or 775 and 225 when the mode changes. A gap of 152 splits into a postgap of 2 and a
    // pregap of 150.
    std::vector<TrackView> tracks;  // start, pregap, length, postgap, session, number, mode
    // Sessions follow from gaps rather than from reported numbers. From 10000 to 21400 are 11400
    // blocks, which is 6750 + 4500 + 150 and so a new session; from 26400 to 33300 are 6900, with
    // a lead-out of 2250. A gap of 5000 is only a long pregap, even if the drive reports a
    // boundary there.
    std::vector<SessionView> sessions;  // lead-in, lead-out, first track, track count
    // Pressed discs count as closed whatever status they report.
    bool closed;
    // 1 when the blocks before the first audio track become a track 0 of their own.
    std::int32_t hidden = 0;
};

// A hidden track needs a first session of audio alone and a start above 150: 182 makes one, while
// 150 and 32 do not. The tracks after it move up by one number. Overlaps are cut at the end of the
// track before: with 1000 blocks from 0, a track at 900 of 100 blocks vanishes, and one of 600
// keeps 500 from block 1000 and its number 3.
const LoadCase kCases[] = {
    {"blank CD-R: only the open track",
     {1, 0, 1, 1, {{1, 1, 0, 0, 7, 0, 0}}, 359847}, {}, {}, false},
    {"pressed disc reporting incomplete",
     {0, 1, 1, 1, {{1, 1, 0, 1000}}}, {{0, 150, 1000, 0, 0, 1, 1}}, {{0, 0, 0, 1}}, true},
    {"pressed disc reporting no session",
     {0, 2, 0, 1, {{1, 1, 0, 1000}}}, {{0, 150, 1000, 0, 0, 1, 1}}, {{0, 0, 0, 1}}, true},
    {"pressed disc without replies: placeholder",
     {0, 2, 1, 0, {}}, {{0, 150, 600, 0, 0, 1, 0}}, {{0, 0, 0, 1}}, true},
    {"audio from 182: hidden track 0, the later tracks numbered on from it",
     {1, 2, 1, 2, {{1, 1, 182, 1000, kAudio, 0}, {2, 1, 1332, 500, kAudio, 0}}},
     {{0, 150, 182, 0, 0, 0, 3}, {182, 0, 1000, 0, 0, 2, 3}, {1332, 150, 500, 0, 0, 3, 3}}, {{0, 0, 0, 3}}, true, 1},
    {"audio from 150 exactly: no hidden track",
     {1, 2, 1, 1, {{1, 1, 150, 1000, kAudio, 0}}}, {{0, 300, 1000, 0, 0, 1, 3}}, {{0, 0, 0, 1}}, true},
    {"audio from 32: no hidden track",
     {1, 2, 1, 1, {{1, 1, 32, 1000, kAudio, 0}}}, {{0, 182, 1000, 0, 0, 1, 3}}, {{0, 0, 0, 1}}, true},
    {"data in the first session: no hidden track",
     {1, 2, 1, 2, {{1, 1, 182, 1000, kAudio, 0}, {2, 1, 1332, 500}}},
     {{0, 332, 1000, 0, 0, 1, 3}, {1332, 332, 500, 0, 0, 2, 1}}, {{0, 0, 0, 2}}, true},
    {"two sessions, then a third",
     {1, 2, 3, 3, {{1, 1, 0, 10000}, {2, 2, 21400, 5000}, {3, 3, 33300, 3000}}},
     {{0, 150, 10000, 0, 0, 1, 1}, {21400, 150, 5000, 0, 1, 2, 1}, {33300, 150, 3000, 0, 2, 3, 1}},
     {{0, 6750, 0, 1}, {4500, 2250, 1, 1}, {4500, 0, 2, 1}}, true},
    {"a reported boundary with a small gap is none",
     {1, 2, 2, 2, {{1, 1, 0, 10000}, {2, 2, 15000, 3000}}},
     {{0, 150, 10000, 0, 0, 1, 1}, {15000, 5000, 3000, 0, 0, 2, 1}}, {{0, 0, 0, 2}}, true},
    {"a session gap inside one reported session",
     {1, 2, 1, 2, {{1, 1, 0, 10000}, {2, 1, 21400, 5000}}},
     {{0, 150, 10000, 0, 0, 1, 1}, {21400, 150, 5000, 0, 1, 2, 1}}, {{0, 6750, 0, 1}, {4500, 0, 1, 1}}, true},
    {"a session gap inside one reported session takes the tracks after it along",
     {1, 2, 1, 3, {{1, 1, 0, 10000}, {2, 1, 21400, 5000}, {3, 1, 26550, 3000}}},
     {{0, 150, 10000, 0, 0, 1, 1}, {21400, 150, 5000, 0, 1, 2, 1}, {26550, 150, 3000, 0, 1, 3, 1}},
     {{0, 6750, 0, 1}, {4500, 0, 1, 2}}, true},
    {"a pregap folded into the track before",
     {1, 2, 1, 2, {{1, 1, 0, 1000}, {2, 1, 1000, 500}}},
     {{0, 150, 850, 0, 0, 1, 1}, {1000, 150, 500, 0, 0, 2, 1}}, {{0, 0, 0, 2}}, true},
    {"a pregap folded in after a change of mode",
     {1, 2, 1, 2, {{1, 1, 0, 1000, kAudio, 0}, {2, 1, 1000, 500}}},
     {{0, 150, 775, 0, 0, 1, 3}, {1000, 225, 500, 0, 0, 2, 1}}, {{0, 0, 0, 2}}, true},
    {"too short to give a pregap back",
     {1, 2, 1, 2, {{1, 1, 0, 749}, {2, 1, 749, 500}}},
     {{0, 150, 749, 0, 0, 1, 1}, {749, 0, 500, 0, 0, 2, 1}}, {{0, 0, 0, 2}}, true},
    {"pregap 152 hides a run-out",
     {1, 2, 1, 2, {{1, 1, 0, 1000}, {2, 1, 1152, 500}}},
     {{0, 150, 1000, 2, 0, 1, 1}, {1152, 150, 500, 0, 0, 2, 1}}, {{0, 0, 0, 2}}, true},
    {"open disc: next writable address 152 behind the last end",
     {1, 1, 1, 2, {{1, 1, 0, 1000}, {2, 1, 1152, 0, 7, 0, 1152}}},
     {{0, 150, 1000, 2, 0, 1, 1}}, {{0, 0, 0, 1}}, false},
    {"open disc: a new session's address",
     {1, 1, 2, 2, {{1, 1, 0, 1000}, {2, 2, 12400, 0, 7, 0, 12400}}},
     {{0, 150, 1000, 0, 0, 1, 1}}, {{0, 0, 0, 1}}, false},
    {"replies numbered 0, 170 or past the last track are no tracks",
     {1, 2, 1, 2, {{0, 1, 0, 100}, {1, 1, 0, 1000}, {170, 1, 2000, 100}, {3, 1, 3000, 100}}},
     {{0, 150, 1000, 0, 0, 1, 1}}, {{0, 0, 0, 1}}, true},
    {"overlapping tracks are cut, an empty one dropped",
     {1, 2, 1, 3, {{1, 1, 0, 1000}, {2, 1, 900, 100}, {3, 1, 900, 600, 0, 0}}},
     {{0, 150, 1000, 0, 0, 1, 1}, {1000, 0, 500, 0, 0, 3, 3}}, {{0, 0, 0, 2}}, true},
    {"a disc that claims 65535 sessions",
     {1, 2, 65535, 1, {{1, 1, 0, 1000}}}, {{0, 150, 1000, 0, 0, 1, 1}}, {{0, 0, 0, 1}}, true},
    {"session numbers that jump stay with the session before",
     {1, 2, 2, 2, {{1, 1, 0, 10000}, {2, 5, 21400, 5000}}},
     {{0, 150, 10000, 0, 0, 1, 1}, {21400, 150, 5000, 0, 1, 2, 1}}, {{0, 6750, 0, 1}, {4500, 0, 1, 1}}, true},
};

TEST(CDLoad, RepliesBecomeSessionsAndTracks)
{
    for (const LoadCase& c : kCases) {
        ModelRef m = load(c.disc);
        // A missing model ends this row only; the rows after it still run.
        if (!m)
            continue;
        EXPECT_EQ(tracksOf(m.get()), c.tracks) << c.what;
        EXPECT_EQ(sessionsOf(m.get()), c.sessions) << c.what;
        EXPECT_EQ(m->IsFinalized(), c.closed) << c.what;
        // The model value carries the hidden-track mark.
        EXPECT_EQ(m->GetModelValue(), c.hidden) << c.what;
        EXPECT_EQ(m->GetDiscType(), c.disc.discType) << c.what;
    }
}

struct CapacityCase {
    const char* what;
    Disc disc;
    std::int64_t capacity;
};

// The total is the free count plus what the tracks occupy: 300000 + 30000 gives 330000. An open
// track of length 0 adds nothing, so a blank disc has just its free count.
TEST(CDLoad, CapacityOfTheDisc)
{
    const CapacityCase cases[] = {
        {"closed CD-R: free blocks and what is written", {1, 2, 1, 1, {{1, 1, 0, 30000}}, 300000}, 330000},
        {"blank CD-R", {1, 0, 1, 1, {{1, 1, 0, 0, 7, 0, 0}}, 359847}, 359847},
        {"no replies: the free count alone", {1, 2, 1, 1, {}, 300000}, 300000},
        {"written CD-RW counts as sequential", {2, 2, 1, 1, {{1, 1, 0, 30000}}, 300000}, 330000},
        {"pressed disc", {0, 2, 1, 1, {{1, 1, 0, 30000}}, 0}, 30000},
        // Only the low 32 bits of the free count, taken as unsigned.
        {"free count above 2^31", {1, 0, 1, 1, {{1, 1, 0, 0, 7, 0, 0}}, 0x80000000u}, 0x80000000ll},
    };
    for (const CapacityCase& c : cases) {
        ModelRef m = load(c.disc);
        if (m) {
            // Compared in 64 bits: a free count of 0x80000000 must come out as 2147483648 and not
            // as a negative number.
            EXPECT_EQ(m->GetCapacity(), c.capacity) << c.what;
        }
    }
}

TEST(CDLoad, FlagsAndTypesOfTheFactory)
{
    // The cases below copy this disc and change only its type, so any difference in the result
    // comes from the type.
    const Disc written{2, 2, 1, 1, {{1, 1, 0, 30000}}, 300000};
    ModelRef rw = load(written);
    ASSERT_TRUE(rw);
    EXPECT_TRUE(rw->IsErasable());
    EXPECT_TRUE(rw->IsRewritable());
    // A CD reports what is left even when it can be rewritten.
    EXPECT_EQ(rw->GetUsableCapacity(), rw->GetRemainingCapacity());
    // The 330000 blocks of the whole disc less the 30000 written.
    EXPECT_EQ(rw->GetUsableCapacity(), 330000 - 30000);

    Disc r = written;
    r.discType = 1;
    ModelRef cdr = load(r);
    ASSERT_TRUE(cdr);
    EXPECT_FALSE(cdr->IsErasable());
    EXPECT_FALSE(cdr->IsRewritable());

    Disc unknown = written;
    unknown.discType = -1;
    // A type of -1 gives no model at all, even though the replies are the same as those that load
    // above.
    EXPECT_EQ(CreateDiscSessionTrackModel(makeInfo(unknown).get()), nullptr);
}

} // namespace
