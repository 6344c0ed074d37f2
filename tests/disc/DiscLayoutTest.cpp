// The disc object as the layout of the next recording on virtual drives: sessions created and
// removed behind the recorded ones, the multisession and finalized flags, an erase played on
// the layout of a medium that keeps a track and of one that does not, and which discs can be
// written at all. Each operation's messages are checked in order with their leading values.
#include "VirtualDiscFixture.h"

#include "orbx/IDataTrack.h"
#include "orbx/ISession.h"
#include "orbx/ISessionTrackStructureHolder.h"
#include "orbx/ITrack.h"
#include "orbx/ISessionTrackStructure.h"
#include "orbx/IReadStream.h"

#include <vector>

namespace {

using orbx::Ref;
using Message = disctest::DiscMessages::Message;
using Messages = std::vector<Message>;

// Messages are compared as a whole. The fields not set here keep their defaults, so an expected
// message also says which parameters must be absent.
Message withSession(std::int32_t c1, std::int32_t c2, std::int32_t id, std::int32_t session)
{
    Message m{c1, c2, id};
    m.session = session;
    return m;
}

Message withEnable(std::int32_t c1, std::int32_t c2, std::int32_t id, std::int32_t enable)
{
    Message m{c1, c2, id};
    m.enable = enable;
    return m;
}

// Differs from the next text in the status alone, so what the cases see differently comes from the
// disc being closed or open.
constexpr char kComplete[] = "Medium=CD-R\nStatus=complete\nTracks=1\n[T.Track1]\nStart=0\nSize=500\n";
constexpr char kAppendable[] = "Medium=CD-R\nStatus=appendable\nTracks=1\n[T.Track1]\nStart=0\nSize=500\n";

class DiscLayout : public disctest::VirtualDisc {
protected:
    // Filters the record to the numbers of layout operations, so other messages may come between
    // them without upsetting the comparison. -29 is not in this list; a case that expects it has
    // to filter for itself.
    Messages layoutMessages() const { return seen.only({0, -7, -8, -22, 20, 21, 22, 24, 25}); }
};

TEST_F(DiscLayout, ACompleteDiscTakesNoNewSession)
{
    open(kComplete);
    auto disc = create(0);
    ASSERT_TRUE(disc);
    // An index, so -1 stands for no such session; the empty disc further down answers 0.
    EXPECT_EQ(disc->GetFirstWritableSession(), -1);
    seen.all.clear();
    EXPECT_EQ(disc->CreateSession(), nullptr);
    // The lists here share a pattern: an operation opens with second value 3, a refusal has 1, and
    // success closes with 0 and number 0. The 2 is the number the new session would have had
    // behind the recorded one.
    EXPECT_EQ(layoutMessages(), (Messages{withSession(6, 3, 24, 2), {6, 1, -22}}));
    EXPECT_EQ(ORBX_GetLastError(), -22);
    // Closing is final for the layout as well: both setters refuse, and the flag read afterwards
    // must not have moved.
    EXPECT_FALSE(disc->SetFinalized(false));
    EXPECT_FALSE(disc->SetMultisession(true));
    EXPECT_TRUE(disc->IsFinalized()) << "unchanged";
}

TEST_F(DiscLayout, AnEmptyDiscTakesSessionsThatMustStayMultisession)
{
    open("Medium=CD-R\n");
    auto disc = create(0);
    ASSERT_TRUE(disc);
    auto first = Ref<orbx::ISession>::adopt(disc->CreateSession());
    ASSERT_TRUE(first);
    EXPECT_EQ(ORBX_GetLastError(), 0);
    // A CD takes no session behind one without tracks, and says that this is why.
    seen.all.clear();
    EXPECT_EQ(disc->CreateSession(), nullptr);
    EXPECT_EQ(seen.only({0, -22, -29, 24}), (Messages{withSession(6, 3, 24, 2), {6, 1, -29}}));
    EXPECT_EQ(ORBX_GetLastError(), -29);
    // One track is enough to lift the refusal just seen, so the same CreateSession call now
    // succeeds.
    auto track = Ref<orbx::IInterface>::adopt(first->CreateTrack(1, orbx::iid::DataTrack));
    ASSERT_TRUE(track);
    auto second = Ref<orbx::ISession>::adopt(disc->CreateSession());
    ASSERT_TRUE(second);
    EXPECT_EQ(first->GetNumber(), 1);
    EXPECT_EQ(second->GetNumber(), 2);
    EXPECT_FALSE(first->IsRecorded());
    EXPECT_EQ(disc->GetSessionCount(), 2);
    // Counted from 0, whereas GetNumber above counts from 1: index 0 is the session numbered 1.
    EXPECT_EQ(disc->GetFirstWritableSession(), 0);

    seen.all.clear();
    // Two sessions cannot be left on a disc that is not multisession, so the call is refused with
    // -7 and neither flag changes. With a single session the same call succeeds, as the next case
    // shows.
    EXPECT_FALSE(disc->SetMultisession(false));
    EXPECT_EQ(layoutMessages(), (Messages{withEnable(8, 3, 20, 0), withEnable(8, 1, -7, 0)}));
    EXPECT_EQ(ORBX_GetLastError(), -7);
    EXPECT_TRUE(disc->IsMultisession());
    EXPECT_FALSE(disc->IsFinalized());
}

TEST_F(DiscLayout, LeavingOneSessionSingleFinalizesTheDisc)
{
    open("Medium=CD-R\n");
    auto disc = create(0);
    ASSERT_TRUE(disc);
    auto only = Ref<orbx::ISession>::adopt(disc->CreateSession());
    ASSERT_TRUE(only);
    seen.all.clear();
    EXPECT_TRUE(disc->SetMultisession(false));
    // One call runs two operations, the second inside the first. Clearing multisession (8) starts
    // finalizing (9), which ends with its own success message before the outer one does.
    EXPECT_EQ(layoutMessages(), (Messages{withEnable(8, 3, 20, 0), withEnable(8, 2, 21, 0), withEnable(9, 3, 22, 1),
                                          {9, 0, 0}, {8, 0, 0}}));
    EXPECT_EQ(ORBX_GetLastError(), 0);
    EXPECT_FALSE(disc->IsMultisession());
    EXPECT_TRUE(disc->IsFinalized());
}

TEST_F(DiscLayout, OnlyCreatedSessionsAreRemovedAndTheRemovalTakesTheCallersReference)
{
    open(kAppendable);
    auto disc = create(0);
    ASSERT_TRUE(disc);
    ASSERT_EQ(disc->GetSessionCount(), 1);
    // The new session has two owners, the disc and the caller. A raw pointer is kept instead of a
    // Ref because RemoveSession takes over the caller's reference, and a Ref would release it a
    // second time.
    orbx::ISession* created = disc->CreateSession();
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->GetNumber(), 2);
    // Makes three references. The removal drops two, so the count of 1 below is this one, and the
    // object can still be asked for its disc.
    created->AddRef();  // the test's own, to watch the count

    seen.all.clear();
    EXPECT_TRUE(disc->RemoveSession(created));
    EXPECT_EQ(layoutMessages(), (Messages{withSession(7, 3, 25, 2), {7, 0, 0}}));
    EXPECT_EQ(disctest::countOf(created), 1) << "the disc's and the caller's references are both gone";
    EXPECT_EQ(created->GetDisc(), nullptr) << "the removed session forgot the disc";
    created->Release();
    EXPECT_EQ(disc->GetSessionCount(), 1);

    // Here the refusal is watched: the disc holds one reference, this Ref a second and the AddRef
    // below a third. All three must remain, since only a successful removal takes the caller's.
    auto recorded = Ref<orbx::ISession>::adopt(disc->GetSession(0));
    ASSERT_TRUE(recorded);
    recorded->AddRef();
    seen.all.clear();
    EXPECT_FALSE(disc->RemoveSession(recorded.get()));
    EXPECT_EQ(layoutMessages(), (Messages{withSession(7, 3, 25, 1), withSession(7, 1, -8, 1)}));
    EXPECT_EQ(ORBX_GetLastError(), -8);
    EXPECT_EQ(disc->GetSessionCount(), 1);
    EXPECT_EQ(disctest::countOf(recorded.get()), 3) << "a refusal consumes nothing";
    // Returns the extra reference by hand, as the Ref gives back only the one it adopted.
    recorded->Release();
}

// A DVD+RW fresh from the factory is blank, and all of it is room for the next recording.
TEST_F(DiscLayout, ANeverFormattedDvdPlusRwOffersItsWholeCapacity)
{
    open("Medium=DVD+RW\nCapacity=4096\n", "VIRTUAL RW", kMmcDvdDriver);
    auto disc = create(0);
    ASSERT_TRUE(disc);
    EXPECT_TRUE(disc->IsBlank());
    EXPECT_EQ(disc->GetCapacity(), 4096);
    EXPECT_EQ(disc->GetFreeBlocks(), 4096);
}

TEST_F(DiscLayout, ErasingAMediumThatKeepsATrackLeavesOneFinalizedTrackOfZeros)
{
    // A used DVD+RW in a DVD writer: formatted, so that it reads as complete; its capacity is
    // its format's.
    open("Medium=DVD+RW\nFormatted=1\nCapacity=4096\n", "VIRTUAL RW", kMmcDvdDriver);
    auto disc = create(0);
    ASSERT_TRUE(disc);
    seen.all.clear();
    ASSERT_TRUE(disc->Erase()) << testing::PrintToString(seen.all);
    EXPECT_TRUE(disc->WasErased());
    // The session, its track (whose creation ends with its own "No error"), then finalizing.
    EXPECT_EQ(layoutMessages(), (Messages{withSession(6, 3, 24, 1), {6, 0, 0}, {11, 0, 0}, withEnable(9, 3, 22, 1),
                                          {9, 0, 0}}));
    ASSERT_EQ(disc->GetSessionCount(), 1);
    auto session = Ref<orbx::ISession>::adopt(disc->GetSession(0));
    ASSERT_EQ(session->GetTrackCount(), 1);
    auto track = Ref<orbx::ITrack>::adopt(session->GetTrack(0));
    auto structure = Ref<orbx::ISessionTrackStructure>::adopt(
        orbx::queryAs<orbx::ISessionTrackStructureHolder>(disc.get(), orbx::iid::SessionTrackStructureHolder)
            ->GetSessionTrackStructure());
    ASSERT_TRUE(structure);
    auto data = Ref<orbx::IReadStream>::adopt(track->GetReadStream());
    ASSERT_TRUE(data);
    EXPECT_EQ(structure->GetCapacity(), 4096);
    // 4096 blocks of 2048 bytes are 8388608 bytes. The stream's size, the track's length and the
    // structure's capacity must all describe the same extent.
    EXPECT_EQ(data->GetSize(), 4096u * 2048) << "zeros over the medium's capacity";
    EXPECT_EQ(track->GetLength(), 4096);
    EXPECT_TRUE(disc->IsFinalized());
    // The erased layout is finalized, so it refuses a session with the same -22 as a disc recorded
    // as complete.
    EXPECT_EQ(disc->CreateSession(), nullptr) << "appendable is clear";
    EXPECT_EQ(ORBX_GetLastError(), -22);
}

TEST_F(DiscLayout, ErasingARewritableCdLeavesAnOpenEmptyLayout)
{
    open("Medium=CD-RW\nStatus=complete\nTracks=1\n[T.Track1]\nStart=0\nSize=500\n");
    auto disc = create(0);
    ASSERT_TRUE(disc);
    ASSERT_EQ(disc->GetSessionCount(), 1);
    // The recorded session vanishes from the layout and none is put in its place. The disc stays
    // open, so the caller can create sessions on the same object without attaching it again.
    ASSERT_TRUE(disc->Erase());
    EXPECT_EQ(disc->GetSessionCount(), 0);
    EXPECT_FALSE(disc->IsFinalized());
    EXPECT_TRUE(disc->IsPseudoAttached());
    auto session = Ref<orbx::ISession>::adopt(disc->CreateSession());
    EXPECT_TRUE(session) << "appendable again";
}

TEST_F(DiscLayout, WhichDiscsCanBeWritten)
{
    struct Case {
        const char* medium;
        bool writable;
    };
    // The second row shows that being complete does not settle the answer: a formatted DVD+RW can
    // be overwritten and counts as writable, while a closed CD-R does not.
    const Case cases[] = {
        {"Medium=CD-R\n", true},
        {"Medium=DVD+RW\nFormatted=1\n", true},
        {kComplete, false},
        {"Medium=CD-ROM\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.medium);
        open(c.medium);
        auto disc = create(0);
        ASSERT_TRUE(disc);
        EXPECT_EQ(disc->CanBeWritten(), c.writable);
        // The disc goes before the drive it was made on. The pointer is then cleared, so that no
        // released drive is left in the fixture when the next row opens its own.
        disc.reset();
        drive->Release();
        drive = nullptr;
    }
}

TEST_F(DiscLayout, FreeBytesCountUserDataBlocksOnACdToo)
{
    open("Medium=CD-R\n");
    auto disc = create(0);
    ASSERT_TRUE(disc);
    const std::int64_t blocks = disc->GetFreeBlocks();
    EXPECT_GT(blocks, 0);
    // A CD block is counted by its 2048 bytes of user data and not by the 2352 of a raw sector.
    EXPECT_EQ(disc->GetFreeBytes(), blocks * 2048);
    disc->Detach();
    // A detached disc also answers 0, which by itself looks like a full one; the last error, -40,
    // tells them apart.
    EXPECT_EQ(disc->GetFreeBlocks(), 0);
    EXPECT_EQ(ORBX_GetLastError(), -40);
}

} // namespace
