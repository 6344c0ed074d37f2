// The drive-class track list of a session written at once, built from session and track
// objects of the test's own: the entries, the disc mode, the consistency check and the table
// that the status device receives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/SessionTrackList.h"
#include "drives/MsfAddress.h"
#include "tests/driver/PostedMessages.h"
#include "tests/support/CDRStub.h"
#include "tests/support/SessionStubs.h"

namespace {

class Disc final : public orbxtest::CDRStub {
public:
    std::int32_t GetSessionFormat() override { return sessionFormat; }
    void DeletingDestructor(std::uint32_t) override {}
    std::int32_t sessionFormat = 0;
};

class Track final : public orbxtest::TrackStub {
public:
    Track(std::int32_t n, std::int32_t trackType, std::int32_t format, std::int64_t gap, std::int64_t blocks)
    {
        number = n;
        type = trackType;
        sectorFormat = format;
        pregap = gap;
        length = blocks;
    }
    std::int64_t GetPregap() override { return pregap; }

    std::int64_t pregap = 0;
};

class Session final : public orbxtest::SessionStub {
public:
    std::int32_t GetTrackCount() override { return static_cast<std::int32_t>(tracks.size()); }
    orbx::ITrack* GetTrack(std::int32_t index) override
    {
        Track& t = tracks[static_cast<std::size_t>(index)];
        t.AddRef();
        return &t;
    }
    std::int64_t GetStart() override { return start; }

    std::int64_t start = 0;
    std::vector<Track> tracks;
};

class SessionTrackList : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(messages.open());
        messages.bind(context);
        session.disc = &disc;
    }
    void TearDown() override { messages.close(); }

    drivertest::PostedMessages messages;
    DriverContext context;
    Disc disc;
    Session session;
};

TEST_F(SessionTrackList, OneTrackOfTheFirstSessionAndItsTable)
{
    // The program area starts at 0: 150 blocks of pregap, then 1000 of mode 1 data.
    session.tracks.emplace_back(1, 1, 8, 150, 1000);
    TrackList list;
    ASSERT_TRUE(BuildSessionTrackList(&context, &session, &list));
    EXPECT_EQ(list.discMode, 1);
    ASSERT_EQ(list.count, 1);
    const TrackEntry& e = list.entries[0];
    EXPECT_EQ(e.number, 1);
    EXPECT_EQ(e.mode, 1);
    EXPECT_EQ(MsfToBlocks(e.start), 150);
    EXPECT_EQ(MsfToBlocks(e.length), 1000);
    EXPECT_EQ(e.pregap, Msf(0, 2, 0));
    EXPECT_EQ(e.control, 4);
    ASSERT_EQ(messages.feedback.posted.size(), 1u);
    const drivertest::Posted& p = messages.feedback.posted[0];
    EXPECT_EQ(p.id, 59);
    EXPECT_EQ(p.c1, 19);
    EXPECT_EQ(p.c2, 4);
    EXPECT_EQ(p.text, "TOC\nTrack\tStart\tEnd\tLength\tPregap\tPostgap\n"
                      "00\t00150\t01150\t01000\t00150\t00000\n"
                      "Length:1000\n");
    EXPECT_EQ(session.tracks[0].count, 1);  // the reference it took is given back
}

TEST_F(SessionTrackList, LaterSessionOfAnXaDiscKeepsEachTracksOwnPregapAndMode)
{
    disc.sessionFormat = 0x20;
    session.number = 2;
    session.start = 20000;
    session.tracks.emplace_back(3, 2, 13, 225, 1000);  // mode 2 data with a pregap of its own
    session.tracks.emplace_back(4, 3, -3, 150, 500);   // audio
    TrackList list;
    ASSERT_TRUE(BuildSessionTrackList(&context, &session, &list));
    EXPECT_EQ(list.discMode, 2);
    ASSERT_EQ(list.count, 2);
    struct Expected {
        int number, mode, start, length, pregap, control;
    };
    const Expected expected[] = {{3, 3, 20225, 1000, 225, 4}, {4, 15, 21375, 500, 150, 0}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const TrackEntry& e = list.entries[i];
        EXPECT_EQ(e.number, expected[i].number);
        EXPECT_EQ(e.mode, expected[i].mode);
        EXPECT_EQ(MsfToBlocks(e.start), expected[i].start);
        EXPECT_EQ(MsfToBlocks(e.length), expected[i].length);
        EXPECT_EQ(MsfToBlocks(e.pregap), expected[i].pregap);
        EXPECT_EQ(e.control, expected[i].control);
    }
    ASSERT_EQ(messages.feedback.posted.size(), 1u);
    const std::string& text = messages.feedback.posted[0].text;
    EXPECT_NE(text.find("00\t20225\t21225\t01000\t00225\t00000\n01\t21375\t21875\t00500\t00150\t00000\n"),
              std::string::npos);
    EXPECT_NE(text.find("Length:1650\n"), std::string::npos);
}

// A track that starts inside the one before it cannot be written one after the other; the
// table still goes out, for the log of the failed write.
TEST_F(SessionTrackList, OverlappingTracksFailTheConsistencyCheck)
{
    session.tracks.emplace_back(1, 1, 8, 150, 1000);
    session.tracks.emplace_back(2, 1, 8, -10, 300);
    TrackList list;
    EXPECT_FALSE(BuildSessionTrackList(&context, &session, &list));
    EXPECT_EQ(list.count, 2);
    EXPECT_EQ(messages.feedback.posted.size(), 1u);
}

// The table is information only: a filter keeps it back, no owner means no text to send, and
// neither touches the list, the result or the thread's last error.
TEST_F(SessionTrackList, TheTableNeitherDecidesNorLeavesALastError)
{
    session.tracks.emplace_back(1, 1, 8, 150, 1000);
    session.tracks.emplace_back(2, 3, -3, 150, 500);
    ORBX_SetLastError(-12, nullptr);
    TrackList posted;
    ASSERT_TRUE(BuildSessionTrackList(&context, &session, &posted));
    EXPECT_EQ(ORBX_GetLastError(), -12);
    ASSERT_EQ(messages.feedback.posted.size(), 1u);
    EXPECT_EQ(messages.feedback.posted[0].text,
              "TOC\nTrack\tStart\tEnd\tLength\tPregap\tPostgap\n"
              "00\t00150\t01150\t01000\t00150\t00000\n"
              "01\t01300\t01800\t00500\t00150\t00000\n"
              "Length:1650\n");

    std::uint8_t filters[5] = {};
    filters[messages.manager->GetMessageClass(59)] = 1;
    ASSERT_TRUE(messages.manager->SetFeedback(&messages.feedback, filters));
    TrackList filtered;
    EXPECT_TRUE(BuildSessionTrackList(&context, &session, &filtered));
    context.owner = nullptr;
    const std::uint8_t none[5] = {};
    ASSERT_TRUE(messages.manager->SetFeedback(&messages.feedback, none));
    TrackList ownerless;
    EXPECT_TRUE(BuildSessionTrackList(&context, &session, &ownerless));
    EXPECT_EQ(messages.feedback.posted.size(), 1u);
    for (const TrackList* list : {&filtered, &ownerless}) {
        ASSERT_EQ(list->count, 2);
        EXPECT_EQ(MsfToBlocks(list->entries[1].start), 1300);
        EXPECT_EQ(list->entries[1].mode, 15);
    }
    EXPECT_EQ(ORBX_GetLastError(), -12);
}

TEST_F(SessionTrackList, MoreTracksThanAListHoldsAreRefused)
{
    for (int n = 1; n <= TrackList::kMaxEntries + 1; ++n)
        session.tracks.emplace_back(n, 1, 8, n == 1 ? 150 : 0, 300);
    TrackList list;
    EXPECT_FALSE(BuildSessionTrackList(&context, &session, &list));
    EXPECT_EQ(list.count, TrackList::kMaxEntries);
}

} // namespace
