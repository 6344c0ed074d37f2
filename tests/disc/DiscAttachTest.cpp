// Reading a disc's structure into the disc object on virtual drives: what Attach reports and
// builds for blank and closed discs, the refreshes that change nothing, detaching, and the
// recorded sessions it makes, which refuse every change and outlive the disc safely.
#include "DiscOnDriveFixture.h"

#include "orbx/InterfaceNumbers.h"
#include "orbx/OrbxExports.h"
#include "device/CCDInfo_Impl.h"
#include "device/CDInfoRecord.h"
#include "orbx/ICDInfo.h"
#include "orbx/ICDR.h"
#include "orbx/ISession.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using disctest::Messages;
using DiscAttach = disctest::DiscOnDrive;

// Session 1 is one data track of 2000 blocks. Session 2 mixes a data track, ending at 13700, with
// an audio track 150 blocks later at 13850. The closing BlockSize line falls under the Track3
// section, so it applies to the audio track alone. Several tests rely on this shape: two sessions,
// the first pure data and the second mixed.
constexpr char kTwoSessions[] = "Medium=CD-R\nStatus=complete\nTracks=3\n"
                                "[Adapter0.Target0.Track1]\nSession=1\nStart=0\nSize=2000\n"
                                "[Adapter0.Target0.Track2]\nSession=2\nStart=13400\nSize=300\n"
                                "[Adapter0.Target0.Track3]\nSession=2\nStart=13850\nSize=300\nType=audio\n"
                                "BlockSize=2352\n";

TEST_F(DiscAttach, ABlankRecordableDiscMountsEmptyWithoutSessions)
{
    open("Medium=CD-R\n");
    orbx::ICDR* disc = create(1);
    ASSERT_NE(disc, nullptr);
    EXPECT_TRUE(disc->IsAttached());
    EXPECT_TRUE(disc->IsPseudoAttached());
    // The lookup gives null for a message that never came, so the pointer must be asserted before
    // its fields are read.
    const Messages::Message* mounted = seen.find(1);
    ASSERT_NE(mounted, nullptr) << "Empty recordable disc mounted";
    EXPECT_EQ(mounted->c1, 0);
    EXPECT_EQ(mounted->c2, 2);
    const Messages::Message* found = seen.find(5);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->sessions, 1) << "byte 4 of the disc information counts the empty session";
    // The message and the object count differently: the message reports 1 for the still empty
    // session, while the object builds no session for it and answers 0.
    EXPECT_EQ(disc->GetSessionCount(), 0);
    EXPECT_EQ(disc->GetDiscStatus(), 0);
    EXPECT_FALSE(disc->IsFinalized());
    EXPECT_NE(disc->GetDiscType(), -1);
    disc->Release();
}

TEST_F(DiscAttach, AClosedTwoSessionDiscMountsCompleteWithItsSessionsInOrder)
{
    open(kTwoSessions);
    orbx::ICDR* disc = create(0);
    ASSERT_NE(disc, nullptr);
    ASSERT_NE(seen.find(3), nullptr) << "Complete disc mounted";
    EXPECT_EQ(seen.find(1), nullptr);
    ASSERT_NE(seen.find(5), nullptr);
    EXPECT_EQ(seen.find(5)->sessions, 2);
    EXPECT_EQ(disc->GetDiscStatus(), 2);
    EXPECT_TRUE(disc->IsFinalized());
    ASSERT_EQ(disc->GetSessionCount(), 2);
    // GetSession takes a zero-based index and GetSessionByNumber a one-based number, so index 0
    // and number 1 must give the very same object. Both calls hand out a reference of their own,
    // hence two Releases a round.
    for (std::int32_t i = 0; i < 2; ++i) {
        orbx::ISession* s = disc->GetSession(i);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->GetNumber(), i + 1);
        EXPECT_TRUE(s->IsRecorded());
        orbx::ISession* byNumber = disc->GetSessionByNumber(i + 1);
        EXPECT_EQ(byNumber, s);
        byNumber->Release();
        s->Release();
    }
    orbx::ISession* first = disc->GetSession(0);
    // The program area from the first pregap to the lead-out: the pregap and the track.
    EXPECT_EQ(first->GetStart(), -150);
    // The track's 2000 blocks plus the 150 before block 0 make 2150, so the session ends at -150 +
    // 2150 = 2000, where the track ends.
    EXPECT_EQ(first->GetLength(), 2150);
    first->Release();
    // Index 2 and number 3 are each one past the last session; both must answer null, not the
    // nearest session.
    EXPECT_EQ(disc->GetSession(2), nullptr);
    EXPECT_EQ(disc->GetSessionByNumber(3), nullptr);
    disc->Release();
}

TEST_F(DiscAttach, WithoutAMediumOnlyTheKeepingFlagGivesAnObject)
{
    open("Medium=none\n");
    // With 1 the object exists without a disc and reports itself unattached in both senses; with
    // 0, as below, the same empty drive gives no object at all.
    orbx::ICDR* kept = create(1);
    ASSERT_NE(kept, nullptr);
    EXPECT_FALSE(kept->IsAttached());
    EXPECT_FALSE(kept->IsPseudoAttached());
    kept->Release();
    EXPECT_EQ(create(0), nullptr);
    EXPECT_EQ(seen.find(1), nullptr) << "no mount message without a medium";
}

// Information that names no disc type, over a real structure read.
orbx::ICDInfo* withoutDiscType(orbx::ICDInfo* real)
{
    orbx::CDInfoRecord record;
    // The missing type index is the one thing meant to be wrong here; the disc information copied
    // below is genuine, so the refusal can be put down to the type.
    record.discTypeIndex = -1;
    auto* info = new orbx::CCDInfo_Impl(record);
    // The buffer has to be allocated before the copy, because GetDiscInformation is then used as
    // the destination of 34 bytes. The new object belongs to the caller, who must Release it.
    info->Allocate(static_cast<std::int32_t>(orbx::CDInfoBuffer::DiscInformation), 1);
    std::copy(real->GetDiscInformation(), real->GetDiscInformation() + 34, info->GetDiscInformation());
    return info;
}

TEST_F(DiscAttach, RefreshesThatFailChangeNothing)
{
    open(kTwoSessions);
    orbx::ICDR* disc = create(0);
    ASSERT_NE(disc, nullptr);
    orbx::ICDInfo* real = structureRead(disc);
    ASSERT_NE(real, nullptr);

    orbx::ICDInfo* unknown = withoutDiscType(real);
    // Clearing the log first makes sure that a message found afterwards came from this refresh and
    // not from the mount.
    seen.all.clear();
    EXPECT_FALSE(disc->Refresh(unknown, false));
    ASSERT_NE(seen.find(-67), nullptr) << "Unknown disc type.";
    EXPECT_EQ(seen.find(-67)->c2, 1);
    EXPECT_EQ(ORBX_GetLastError(), -67);
    EXPECT_EQ(disc->GetSessionCount(), 2) << "the sessions survive";
    EXPECT_TRUE(disc->IsAttached());
    unknown->Release();

    // A pseudo refresh leaves the object pseudo-attached only; a normal one then refuses.
    ASSERT_TRUE(disc->Refresh(real, true));
    EXPECT_FALSE(disc->IsAttached());
    EXPECT_TRUE(disc->IsPseudoAttached());
    seen.all.clear();
    // The same information that just passed as a pseudo refresh is refused here, so the refusal
    // comes from the object's state and not from the data. Detach clears that state, and the
    // identical call then succeeds.
    EXPECT_FALSE(disc->Refresh(real, false));
    ASSERT_NE(seen.find(-42), nullptr) << "Attaching to mismatched cd";
    EXPECT_EQ(disc->GetSessionCount(), 2);
    EXPECT_TRUE(disc->Detach());
    EXPECT_TRUE(disc->Refresh(real, false));
    EXPECT_TRUE(disc->IsAttached());
    EXPECT_EQ(disc->GetSessionCount(), 2);
    real->Release();
    disc->Release();
}

TEST_F(DiscAttach, DetachForgetsTheDiscButKeepsWhatItLastClassified)
{
    open(kTwoSessions);
    orbx::ICDR* disc = create(0);
    ASSERT_NE(disc, nullptr);
    // Detaching splits the state: both attached flags and the sessions go, while the finalized
    // flag and status 2 stay readable from the last refresh.
    EXPECT_TRUE(disc->Detach());
    EXPECT_FALSE(disc->IsAttached());
    EXPECT_FALSE(disc->IsPseudoAttached());
    EXPECT_TRUE(disc->IsFinalized());
    EXPECT_EQ(disc->GetDiscStatus(), 2) << "the model stays until the next refresh";
    EXPECT_EQ(disc->GetSessionCount(), 0);
    EXPECT_EQ(ORBX_GetLastError(), -41);
    // A structure read that fails detaches an attached object.
    ASSERT_TRUE(disc->Attach());
    // 0x51 is READ DISC INFORMATION. The object was attached again just before, so the flag
    // checked afterwards can only have been cleared by the failing Attach.
    refuse(0x51);
    EXPECT_FALSE(disc->Attach());
    EXPECT_FALSE(disc->IsAttached());
    disc->Release();
}

TEST_F(DiscAttach, RecordedSessionsReadModeAndRefusals)
{
    open(kTwoSessions);
    orbx::ICDR* disc = create(0);
    ASSERT_NE(disc, nullptr);
    orbx::ISession* data = disc->GetSession(0);
    orbx::ISession* mixed = disc->GetSession(1);
    ASSERT_NE(data, nullptr);
    ASSERT_NE(mixed, nullptr);
    // A session of mode-1 tracks only is read as user data, one with audio as raw sectors:
    // the block sizes of their read modes.
    EXPECT_EQ(data->GetReadModeBlockSize(4), 2048);
    EXPECT_EQ(mixed->GetReadModeBlockSize(0), 2352);

    seen.all.clear();
    // Each refused edit leaves its own code, -11, -12 or -14, so the last error is read straight
    // after each call, before the next one replaces it.
    EXPECT_EQ(data->CreateTrack(1, orbx::iid::Track), nullptr);
    ASSERT_NE(seen.find(-11), nullptr);
    EXPECT_EQ(seen.find(-11)->session, 1);
    EXPECT_EQ(ORBX_GetLastError(), -11);
    EXPECT_FALSE(mixed->MoveTrackBeforeTrack(nullptr, nullptr));
    EXPECT_EQ(ORBX_GetLastError(), -12);
    EXPECT_FALSE(mixed->RemoveTrack(nullptr));
    EXPECT_EQ(ORBX_GetLastError(), -14);
    // The last error still holds -14 from RemoveTrack; without this reset the check for silence
    // below could not pass.
    ORBX_SetLastError(0, nullptr);
    EXPECT_FALSE(data->SetRawStream(nullptr));
    EXPECT_FALSE(data->SetContent(nullptr, nullptr));
    EXPECT_FALSE(data->SetBlockContent(nullptr, nullptr));
    EXPECT_EQ(ORBX_GetLastError(), 0) << "these refuse silently";
    EXPECT_FALSE(data->SetSubChannelMode(4));
    EXPECT_TRUE(data->SetSubChannelMode(3));
    EXPECT_EQ(data->GetSubChannelMode(), 3);
    // The three indexes are one below the range, one past its end and far outside it.
    for (std::int32_t index : {-1, data->GetTrackCount(), 1000})
        EXPECT_EQ(data->GetTrack(index), nullptr) << index;
    void* face = nullptr;
    EXPECT_TRUE(data->QueryInterface(orbx::iid::Session, &face));
    static_cast<orbx::ISession*>(face)->Release();
    // The pointer still holds the session from the successful query above, so finding null proves
    // that a refused query overwrites it.
    EXPECT_FALSE(data->QueryInterface(orbx::iid::Track, &face));
    EXPECT_EQ(face, nullptr);

    // A session held across the disc's refresh and end forgets the disc instead of reaching it.
    orbx::ICDR* owner = data->GetDisc();
    EXPECT_EQ(owner, disc);
    // This reference must go back before the disc's own Release below, or the disc would outlive
    // the part of the test that needs its end.
    owner->Release();
    // Attaching again replaces the sessions, so the two held here lose their link to the disc
    // although the disc itself still lives.
    ASSERT_TRUE(disc->Attach());
    EXPECT_EQ(data->GetDisc(), nullptr);
    disc->Release();
    EXPECT_EQ(mixed->GetDisc(), nullptr);
    // The number is kept in the session itself and stays readable once the disc is gone.
    EXPECT_EQ(mixed->GetNumber(), 2);
    EXPECT_EQ(disctest::countOf(data), 1) << "the host's reference only";
    data->Release();
    mixed->Release();
}

} // namespace
