// Reading a disc's structure into the disc object on virtual drives: what Attach reports and
// builds for blank and closed discs, the refreshes that change nothing, detaching, and the
// recorded sessions it makes, which refuse every change and outlive the disc safely.
#include "DiscTestSupport.h"

#include "core/IFeedback.h"
#include "core/IProperties.h"
#include "core/IStatusDeviceManager.h"
#include "core/InterfaceNumbers.h"
#include "core/OrbxExports.h"
#include "device/CCDInfo_Impl.h"
#include "device/CDInfoRecord.h"
#include "device/ICDInfo.h"
#include "disc/DriveObjectFactory.h"
#include "disc/ICDR.h"
#include "disc/ICDReader_Internal.h"
#include "disc/ICDWriter.h"
#include "disc/ISession.h"
#include "driver/DriverOpen.h"
#include "tests/device/MmcDriveFixture.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

namespace {

// Every message with its two leading values and the integer parameters the tests look at.
class Messages final : public orbx::IFeedback {
public:
    struct Message {
        std::int32_t c1, c2, id;
        std::int32_t sessions = -1, track = -1, session = -1;
    };
    std::int32_t AddRef() override { return 1; }
    std::int32_t Release() override { return 1; }
    bool QueryInterface(std::int32_t n, void** out) override
    {
        *out = (n == 0 || n == orbx::iid::Feedback) ? this : nullptr;
        return *out != nullptr;
    }
    bool OnMessage(orbx::IInterface*, std::int32_t c1, std::int32_t c2, std::int32_t id,
                   orbx::IProperties* parameters) override
    {
        Message m{c1, c2, id};
        if (parameters) {
            parameters->GetIntA("SESSIONS", &m.sessions);
            parameters->GetIntA("TRACK", &m.track);
            parameters->GetIntA("SESSION", &m.session);
        }
        all.push_back(m);
        return true;
    }
    bool OnProgress(orbx::IInterface*, std::int32_t, std::int32_t) override { return true; }
    bool OnProgress2(orbx::IInterface*, std::int32_t, std::int32_t) override { return true; }
    bool IsAborted(orbx::IInterface*, std::int32_t) override { return false; }
    bool OnSpeed(orbx::IInterface*, std::int32_t, std::uint64_t) override { return true; }
    void DeletingDestructor(std::uint32_t) override {}

    const Message* find(std::int32_t id) const
    {
        for (const Message& m : all)
            if (m.id == id)
                return &m;
        return nullptr;
    }
    std::vector<Message> all;
};

class DiscAttach : public devtest::MmcDriveTest {
protected:
    void TearDown() override
    {
        if (drive) {
            EXPECT_EQ(disctest::countOf(drive), 1) << "every disc object gave its reference on the drive back";
            drive->Release();
        }
        devtest::MmcDriveTest::TearDown();
    }
    // The writer drive over one virtual target; messages go to `seen`.
    void open(const std::string& target)
    {
        ASSERT_TRUE(bus.load("[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\n[Adapter0.Target0]\nVendor=EMUDRV\n"
                             "Product=VIRTUAL RW\nImage=t0.img\n" +
                             target));
        const std::uint8_t filters[5] = {};
        ASSERT_TRUE(manager->SetFeedback(&seen, filters));
        orbx::IProperties* properties = ORBX_CreateProperties();
        properties->SetFloat("Device", std::bit_cast<std::uint32_t>(999.0f));
        DriverContext* context = OpenDriver(&kMmcWriterDriver, 0, 0, manager, properties);
        properties->Release();
        ASSERT_NE(context, nullptr);
        void* devices = nullptr;
        ASSERT_TRUE(manager->QueryInterface(orbx::iid::StatusDeviceManager, &devices));
        auto* relay = static_cast<orbx::IStatusDeviceManager*>(devices);
        drive = orbx::CreateDriveObject(manager, relay, &kMmcWriterDriver, context, nullptr, "");
        relay->Release();
        ASSERT_NE(drive, nullptr);
        seen.all.clear();
    }
    orbx::ICDR* create(std::uint32_t flags)
    {
        std::int32_t error = -1;
        orbx::ICDR* disc = drive->CreateDisc(flags, &error);
        EXPECT_EQ(error, 0);
        return disc;
    }
    // The drive's own structure read, as Attach makes it.
    static orbx::ICDInfo* structureRead(orbx::ICDR* disc)
    {
        orbx::ICDReader_Internal* reader = disc->GetDrive();
        orbx::ICDInfo* info = reader->ReadDiscInfo(0x53E);
        reader->Release();
        return info;
    }

    Messages seen;
    orbx::ICDWriter* drive = nullptr;
};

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
    const Messages::Message* mounted = seen.find(1);
    ASSERT_NE(mounted, nullptr) << "Empty recordable disc mounted";
    EXPECT_EQ(mounted->c1, 0);
    EXPECT_EQ(mounted->c2, 2);
    const Messages::Message* found = seen.find(5);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->sessions, 1) << "byte 4 of the disc information counts the empty session";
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
    EXPECT_EQ(first->GetLength(), 2150);
    first->Release();
    EXPECT_EQ(disc->GetSession(2), nullptr);
    EXPECT_EQ(disc->GetSessionByNumber(3), nullptr);
    disc->Release();
}

TEST_F(DiscAttach, WithoutAMediumOnlyTheKeepingFlagGivesAnObject)
{
    open("Medium=none\n");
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
    record.discTypeIndex = -1;
    auto* info = new orbx::CCDInfo_Impl(record);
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
    EXPECT_TRUE(disc->Detach());
    EXPECT_FALSE(disc->IsAttached());
    EXPECT_FALSE(disc->IsPseudoAttached());
    EXPECT_TRUE(disc->IsFinalized());
    EXPECT_EQ(disc->GetDiscStatus(), 2) << "the model stays until the next refresh";
    EXPECT_EQ(disc->GetSessionCount(), 0);
    EXPECT_EQ(ORBX_GetLastError(), -41);
    // A structure read that fails detaches an attached object.
    ASSERT_TRUE(disc->Attach());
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
    EXPECT_EQ(data->CreateTrack(1, orbx::iid::Track), nullptr);
    ASSERT_NE(seen.find(-11), nullptr);
    EXPECT_EQ(seen.find(-11)->session, 1);
    EXPECT_EQ(ORBX_GetLastError(), -11);
    EXPECT_FALSE(mixed->MoveTrackBeforeTrack(nullptr, nullptr));
    EXPECT_EQ(ORBX_GetLastError(), -12);
    EXPECT_FALSE(mixed->RemoveTrack(nullptr));
    EXPECT_EQ(ORBX_GetLastError(), -14);
    ORBX_SetLastError(0, nullptr);
    EXPECT_FALSE(data->SetRawStream(nullptr));
    EXPECT_FALSE(data->SetContent(nullptr, nullptr));
    EXPECT_FALSE(data->SetBlockContent(nullptr, nullptr));
    EXPECT_EQ(ORBX_GetLastError(), 0) << "these refuse silently";
    EXPECT_FALSE(data->SetSubChannelMode(4));
    EXPECT_TRUE(data->SetSubChannelMode(3));
    EXPECT_EQ(data->GetSubChannelMode(), 3);
    for (std::int32_t index : {-1, data->GetTrackCount(), 1000})
        EXPECT_EQ(data->GetTrack(index), nullptr) << index;
    void* face = nullptr;
    EXPECT_TRUE(data->QueryInterface(orbx::iid::Session, &face));
    static_cast<orbx::ISession*>(face)->Release();
    EXPECT_FALSE(data->QueryInterface(orbx::iid::Track, &face));
    EXPECT_EQ(face, nullptr);

    // A session held across the disc's refresh and end forgets the disc instead of reaching it.
    orbx::ICDR* owner = data->GetDisc();
    EXPECT_EQ(owner, disc);
    owner->Release();
    ASSERT_TRUE(disc->Attach());
    EXPECT_EQ(data->GetDisc(), nullptr);
    disc->Release();
    EXPECT_EQ(mixed->GetDisc(), nullptr);
    EXPECT_EQ(mixed->GetNumber(), 2);
    EXPECT_EQ(disctest::countOf(data), 1) << "the host's reference only";
    data->Release();
    mixed->Release();
}

} // namespace
