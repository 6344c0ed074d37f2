// Media of one session and one track (DVD-RAM, DVD+RW, DVD-RW in restricted overwrite, DVD-R
// DL in one pass, BD-RE, HD DVD-RW), the read-only third-generation media, and DVD-ROM.
#include "ModelTestSupport.h"

#include <gtest/gtest.h>

using namespace orbx;
using namespace modeltest;

namespace {

TEST(SingleTrackAppend, OneSessionOfOneTrack)
{
    ModelRef plus = blank(8);
    plus->SetCapacity(2295104);
    ASSERT_EQ(plus->AppendSession(), 0);
    EXPECT_EQ(plus->AppendSession(), -1);
    EXPECT_EQ(plus->GetSpaceForNextTrack(-1), 2295104);
    ASSERT_EQ(plus->AppendTrack(1000, 1, -1, -1), 0);
    EXPECT_EQ(tracksOf(plus.get()), (std::vector<TrackView>{{0, 0, 1008, 0, 0, 1, 1}}));
    EXPECT_EQ(plus->GetSpaceForNextTrack(-1), 0);
    EXPECT_EQ(plus->GetUsableCapacity(), 2295104);
    EXPECT_EQ(plus->GetClosingReserve(), 0);

    ModelRef re = blank(16);
    re->SetCapacity(12219392);
    ASSERT_EQ(re->AppendSession(), 0);
    ASSERT_EQ(re->AppendTrack(1000, 1, -1, -1), 0);
    EXPECT_EQ(re->GetTrackLength(0), 1000);  // not rounded
    EXPECT_EQ(re->AppendTrack(1000, 1, -1, -1), -1);
    EXPECT_EQ(re->GetTrackCount(), 1);
    EXPECT_EQ(re->GetUsableCapacity(), 12219392);
    EXPECT_EQ(re->GetRemainingCapacity(), 12219392 - 48 - 1000);
    EXPECT_EQ(re->GetSpaceForNextTrack(-1), 0);
    for (std::int32_t type : {4, 8, 10, 11, 13, 16, 19}) {
        ModelRef m = blank(type);
        EXPECT_FALSE(m->IsErasable()) << type;
        EXPECT_EQ(m->GetMaxTrackCount(), 1) << type;
        EXPECT_FALSE(m->SupportsPregapControl()) << type;
        EXPECT_FALSE(m->IsTrackModeSupported(2)) << type;
    }
}

TEST(SingleTrackAppend, ReadOnlyThirdGeneration)
{
    ModelRef rom = blank(13);
    EXPECT_EQ(rom->GetDiscType(), 13);
    EXPECT_EQ(rom->GetSpaceForNextTrack(-1), 2147483647);
    EXPECT_EQ(rom->GetClosingReserve(), 48);
    EXPECT_FALSE(rom->IsRewritable());
    ASSERT_EQ(rom->AppendSession(), 0);
    ASSERT_EQ(rom->AppendTrack(1000, 1, -1, -1), 0);
    EXPECT_EQ(rom->AppendTrack(1000, 1, -1, -1), -1);
    EXPECT_EQ(rom->GetRemainingCapacity(), rom->GetUsableCapacity());
    ModelRef clone = ModelRef::adopt(static_cast<ISessionTrackModel*>(blank(17)->CreateCopy(128)));
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone->GetDiscType(), 17);
}

struct RecordCase {
    const char* what;
    std::int32_t discType;
    RowStructure* structure;
    bool recordable;
};

TEST(SingleTrackCanRecord, OneTrackAtTheStart)
{
    RowStructure atStart{{0, 1, 0, 0, 1000}};
    RowStructure at16{{0, 1, 16, 16, 1000}};
    RowStructure twoTracks{{0, 1, 0, 0, 1008}, {0, 1, 16, 1024, 1000}};
    RowStructure twoSessions{{0, 1, 0, 0, 1008}, {1, 1, 0, 3056, 1000}};
    RowStructure mode2{{0, 2, 0, 0, 1000}};
    RowStructure empty{};
    RowStructure romSessions{{0, 1, 0, 0, 1008}, {1, 1, 16, 2000, 1000}};
    RowStructure romShort{{0, 1, 0, 0, 8}, {1, 1, 0, 16, 1000}};
    RowStructure romUnaligned{{0, 1, 0, 0, 1000}, {1, 1, 8, 1010, 1000}};
    for (const RecordCase& c :
         {RecordCase{"DVD-RAM at 0", 4, &atStart, true}, RecordCase{"DVD-RAM at 16", 4, &at16, false},
          RecordCase{"DVD+RW two tracks", 8, &twoTracks, false}, RecordCase{"DVD-R DL two sessions", 11, &twoSessions, false},
          RecordCase{"DVD-RW (RO) mode 2", 10, &mode2, false}, RecordCase{"BD-RE at 0", 16, &atStart, true},
          RecordCase{"BD-RE at 16", 16, &at16, false}, RecordCase{"BD-ROM one track", 13, &atStart, true},
          RecordCase{"HD DVD-RW two tracks", 19, &twoTracks, false}, RecordCase{"BD-RE empty", 16, &empty, false}}) {
        ModelRef m = blank(c.discType);
        EXPECT_EQ(m->CanRecord(c.structure), c.recordable) << c.what;
    }
    Disc pressed{3, 2, 1, 1, {{1, 1, 0, 1008}}};
    ModelRef rom = load(pressed);
    ASSERT_TRUE(rom);
    EXPECT_TRUE(rom->CanRecord(&romSessions));
    EXPECT_FALSE(rom->CanRecord(&romShort));
    EXPECT_FALSE(rom->CanRecord(&romUnaligned));
    EXPECT_FALSE(rom->CanRecord(&twoTracks));  // one track per session
}

TEST(SingleTrackLists, CapacitiesPerMedium)
{
    const std::vector<std::int64_t> re{3804288, 7608576, 11379296, 12219392, 22758592, 24438784, 48878592};
    EXPECT_EQ(values(blank(16)->EnumCapacities(-1), true), re);
    EXPECT_EQ(values(blank(16)->EnumCapacities(30000000), true).size(), 6u);
    EXPECT_EQ(values(blank(16)->EnumCapacities(20000000), true).size(), 4u);
    EXPECT_EQ(values(blank(4)->EnumCapacities(1), true), (std::vector<std::int64_t>{714480, 2236704}));
    EXPECT_EQ(values(blank(8)->EnumCapacities(1), true), (std::vector<std::int64_t>{714544, 2295104}));
    EXPECT_EQ(values(blank(10)->EnumCapacities(-1), true), (std::vector<std::int64_t>{2298496}));
    EXPECT_EQ(values(blank(11)->EnumCapacities(-1), true), (std::vector<std::int64_t>{4171712}));
    EXPECT_EQ(values(blank(19)->EnumCapacities(-1), true), (std::vector<std::int64_t>{9620192}));
    EXPECT_TRUE(values(blank(13)->EnumCapacities(-1), true).empty());
}

struct LoadCase {
    const char* what;
    Disc disc;
    std::vector<TrackView> tracks;
    bool closed;
    std::int64_t capacity;
};

TEST(SingleTrackLoad, WhatEachMediumMakesOfItsReplies)
{
    const LoadCase cases[] = {
        {"open BD-RE", {16, 1, 1, 1, {{1, 1, 0, 12219392}}, 12219392, 12219391}, {}, false, 12219392},
        {"closed BD-RE", {16, 2, 1, 1, {{1, 1, 0, 12219392}}, 12219392, 12219391},
         {{0, 0, 12219392, 0, 0, 1, 1}}, true, 12219392},
        {"BD-ROM always holds its track", {13, 1, 1, 1, {}, 0, 99999}, {{0, 0, 100000, 0, 0, 1, 1}}, false, 0},
        {"BD-R (RR) of its own type, counted by its free blocks", {15, 2, 1, 1, {{1, 1, 0, 5000}}, 0, 4999}, {{0, 0, 5000, 0, 0, 1, 1}}, true, 0},
        {"formatted DVD+RW", {8, 2, 1, 1, {{1, 1, 0, 2295104}}, 2295104}, {{0, 0, 2295104, 0, 0, 1, 1}}, true, 2295104},
        {"DVD+RW whatever it holds", {8, 2, 1, 1, {{1, 1, 0, 1000}}, 2295104}, {{0, 0, 1000, 0, 0, 1, 1}}, true, 2295104},
        {"open DVD-R DL: the open reply is no track", {11, 1, 1, 1, {{1, 1, 0, 0}}, 4171712}, {}, false, 4171712},
        {"DVD-RAM track after a pregap", {4, 2, 1, 1, {{1, 1, 32, 1000}}, 2236704}, {{32, 32, 1000, 0, 0, 1, 1}}, true, 2236704},
        {"pressed DVD reporting incomplete, no replies", {3, 1, 1, 1, {}, 7}, {{0, 0, 1024, 0, 0, 1, 1}}, true, 7},
        {"pressed DVD with two sessions",
         {3, 2, 2, 2, {{1, 1, 0, 1008}, {2, 2, 5000, 1000}}, 0},
         {{0, 0, 1008, 0, 0, 1, 1}, {5000, 0, 1000, 0, 1, 2, 1}}, true, 6000},
    };
    for (const LoadCase& c : cases) {
        ModelRef m = load(c.disc);
        if (!m)
            continue;
        EXPECT_EQ(tracksOf(m.get()), c.tracks) << c.what;
        EXPECT_EQ(m->IsFinalized(), c.closed) << c.what;
        EXPECT_EQ(m->GetCapacity(), c.capacity) << c.what;
        EXPECT_EQ(m->GetDiscType(), c.disc.discType) << c.what;
        EXPECT_EQ(m->GetSessionCount(), c.tracks.empty() ? 0 : m->GetTrackSession(m->GetTrackCount() - 1) + 1) << c.what;
    }
    // The pressed DVD's second session: the gap in front of it is all lead-in.
    ModelRef rom = load(cases[9].disc);
    ASSERT_TRUE(rom);
    EXPECT_EQ(sessionsOf(rom.get()), (std::vector<SessionView>{{0, 0, 0, 1}, {5000 - 1008, 0, 1, 1}}));
    EXPECT_TRUE(values(rom->EnumReadModes(0), false).empty());
    EXPECT_EQ(rom->GetTrackControl(0), 4);
}

TEST(SingleTrackAppend, PressedDVDTakesSessionsOfOneTrackEach)
{
    ModelRef rom = load({3, 2, 1, 1, {{1, 1, 0, 1008}}});
    ASSERT_TRUE(rom);
    EXPECT_EQ(rom->GetSpaceForNextTrack(-1), 2147483647);
    EXPECT_EQ(rom->GetClosingReserve(), 16);
    EXPECT_TRUE(rom->SupportsPregapControl());
    ASSERT_EQ(rom->AppendSession(), 1);
    EXPECT_EQ(rom->AppendSession(), -1);
    ASSERT_EQ(rom->AppendTrack(100, 1, 40, -1), 1);
    EXPECT_EQ(tracksOf(rom.get())[1], (TrackView{1048, 40, 100, 0, 1, 2, 1}));
    EXPECT_EQ(rom->GetSessionLeadOut(0), 0);
    EXPECT_EQ(rom->GetMaxSessionCount(), 2147483647);
    ModelRef clone = ModelRef::adopt(static_cast<ISessionTrackModel*>(rom->CreateCopy(128)));
    ASSERT_TRUE(clone);
    EXPECT_TRUE(clone->IsFinalized());
}

} // namespace
