// The disc object as the drive's CreateDisc makes it, before its structure is read: the
// creation flags, the two faces and their shared count, the state messages, and a
// construction that throws, after which the drive stays usable from another thread.
#include "DiscTestSupport.h"

#include "orbx/IManager.h"
#include "orbx/IProperties.h"
#include "orbx/IStatusDeviceManager.h"
#include "orbx/InterfaceNumbers.h"
#include "core/MessageTable.h"
#include "orbx/OrbxExports.h"
#include "disc/CCD_Impl.h"
#include "disc/DriveObjectFactory.h"
#include "orbx/ICDR.h"
#include "orbx/ICDWriter.h"
#include "orbx/ISessionTrackStructureHolder.h"
#include "orbx/DriveInfo.h"
#include "driver/DriverContext.h"
#include "driver/MediaDriver.h"
#include "tavu/CException.h"
#include "driver/DriverOpen.h"
#include "tests/device/MmcDriveFixture.h"
#include "tests/support/CDWriterStub.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using disctest::countOf;

// Runs the drive object over a scripted driver record and checks the disc objects that its
// CreateDisc returns while nothing can be attached. The driver callbacks are plain functions, so
// their script lives in the global g, which SetUp resets before a DiscObject test. Relay collects
// the messages, and TearDown compares the reference counts of drive and manager to show that the
// disc objects gave everything back. The last fixture repeats the unattached checks over the MMC
// writer driver and a virtual drive, where messages arrive at the manager's feedback.
enum class Throw { Nothing, Standard, BaseLibrary, Int };

// What the drive's device-information read does when the disc object asks for it.
struct Driver {
    Throw onDeviceInfo = Throw::Nothing;
    int deviceInfoReads = 0;
};
Driver g;

bool getDeviceInfo(DriverContext*, DriveInfo* out)
{
    ++g.deviceInfoReads;
    switch (g.onDeviceInfo) {
    case Throw::Standard:
        throw std::runtime_error("device information");
    case Throw::BaseLibrary:
        // Expected to end in the same code, 800, as the std::runtime_error above.
        throw tavu::CException(tavu::String("device information"), tavu::String("test"));
    case Throw::Int:
        // Neither a standard exception nor one of the library's, so it reaches whatever handles
        // unknown types; the test expects 801 for it.
        throw 7;
    case Throw::Nothing:
        break;
    }
    out->deviceType = 5;
    // The throwing test reads this value back from its second thread, which shows that the
    // callback ran to its end there.
    out->hostAdapter = 0xFE;
    return true;
}
// Pairs with the plain new DriverContext() in SetUp, so a context given to this record has to come
// from new.
void closeDriver(DriverContext* context) { delete context; }
bool exclusive(DriverContext*, bool) { return true; }

MediaOpTable g_empty{};

MediaDriver record()
{
    MediaDriver d{};
    std::strcpy(d.name, "DISCLESS");
    d.close = closeDriver;
    d.getDeviceInfo = getDeviceInfo;
    d.setExclusiveAccess = exclusive;
    // All slots share one value-initialised table, so a lookup through any slot finds a table and
    // not a null pointer.
    for (MediaOpTable*& t : d.tables)
        t = &g_empty;
    return d;
}

// The status-device manager of the drive: which messages reached it, with which values.
class Relay final : public orbx::IStatusDeviceManager {
public:
    std::int32_t AddRef() override { return ++refs; }
    // Counts without deleting: the relay is a member of the fixture, which ends its life whatever
    // the count says.
    std::int32_t Release() override { return --refs; }
    // The comma expression clears the out pointer first and then returns false, so a refused query
    // leaves null behind.
    bool QueryInterface(std::int32_t, void** out) override { return *out = nullptr, false; }
    void AddStatusDevice(orbx::IStatusDevice*) override {}
    std::int32_t RemoveStatusDevice(orbx::IStatusDevice*) override { return 0; }
    void Message(orbx::IInterface*, std::int32_t c1, std::int32_t c2, std::int32_t id, orbx::IProperties*) override
    {
        // Sender and parameters are dropped; a stored entry reads {c1, c2, id}, for instance {22,
        // 1, -41}. The parameters are checked through ORBX_GetLastErrorProperties instead.
        messages.push_back({c1, c2, id});
    }
    void SetProgress(orbx::IInterface*, std::int32_t, std::int32_t) override {}
    void SetProgress2(orbx::IInterface*, std::int32_t, std::int32_t) override {}
    bool IsAborted(orbx::IInterface*, std::int32_t) override { return false; }
    std::int32_t GetMessageClass(std::int32_t id) override { return orbx::messageEntry(id).messageClass; }
    void SetSpeed(orbx::IInterface*, std::int32_t, std::uint64_t) override {}

    std::int32_t refs = 1;
    std::vector<std::vector<std::int32_t>> messages;
};

class DiscObject : public ::testing::Test {
protected:
    void SetUp() override
    {
        g = Driver{};
        driver = record();
        // The drive is given the addresses of relay and driver, so both must outlive it. They are
        // fixture members, and TearDown releases the drive before they are destroyed.
        drive = orbx::CreateDriveObject(disctest::manager().get(), &relay, &driver, new DriverContext(), nullptr,
                                        "Host:0, Target:0");
        ASSERT_NE(drive, nullptr);
        // Taken after the drive exists, so the references the drive itself took on the manager
        // belong to the baseline and a later difference comes from the test body.
        managerCount = countOf(disctest::manager().get());
        // Creating the drive may send messages or set the error; clearing both here lets the tests
        // assert on what the disc does alone.
        relay.messages.clear();
        ORBX_SetLastError(0, nullptr);
    }
    // Both counts are compared before the drive is released, because the drive must still be there
    // to be counted and the manager's baseline includes whatever the drive holds.
    void TearDown() override
    {
        EXPECT_EQ(countOf(drive), 1) << "every disc object gave its reference on the drive back";
        EXPECT_EQ(countOf(disctest::manager().get()), managerCount) << "and the one on the manager";
        drive->Release();
    }
    // Presets the error with a value that no test expects, so a CreateDisc that left it unwritten
    // would fail the comparisons with 0, 800 and 801.
    orbx::ICDR* create(std::uint32_t flags, std::int32_t* error)
    {
        *error = -12345;
        return drive->CreateDisc(flags, error);
    }

    MediaDriver driver{};
    Relay relay;
    orbx::ICDWriter* drive = nullptr;
    std::int32_t managerCount = 0;
};

TEST_F(DiscObject, CreationFlagsDecideWhetherAnUnattachableDiscIsKept)
{
    // The structure is not read yet, so every attach fails as without a medium.
    struct Case {
        std::uint32_t flags;
        bool object;
    };
    // Bit 0 separates these rows: 3, 7, 0x1F, 1 and 0x11 have it set and keep the object, while 0,
    // 2, 0x1C and 0x20 lack it and give null. 0x1C sets bits 2 to 4 and still gets no object.
    const Case cases[] = {{3, true}, {7, true}, {0x1F, true}, {1, true}, {0x11, true}, {0, false}, {2, false},
                          {0x1C, false}, {0x20, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        std::int32_t error = 0;
        orbx::ICDR* disc = create(c.flags, &error);
        // The code is 0 with and without an object, so a caller can't tell a failed attach from
        // the error; null together with 0 means that the disc was not kept.
        EXPECT_EQ(error, 0);
        ASSERT_EQ(disc != nullptr, c.object);
        if (!disc)
            continue;
        EXPECT_FALSE(disc->IsAttached());
        EXPECT_FALSE(disc->IsPseudoAttached());
        EXPECT_EQ(countOf(disc), 1) << "the creation reference only";
        disc->Release();
    }
    EXPECT_TRUE(relay.messages.empty()) << "a failed attach sends nothing of the disc's own";
}

TEST_F(DiscObject, AnUnattachedDiscSaysWhichStateAnOperationNeeds)
{
    std::int32_t error = 0;
    orbx::ICDR* disc = create(3, &error);
    ASSERT_NE(disc, nullptr);
    struct Case {
        const char* operation;
        // True when the operation gives its answer for an unattached disc. That is not zero or
        // null throughout: GetDiscType gives -1, and HasDiscChanged gives true.
        std::function<bool(orbx::ICDR*)> answersNothing;
        std::int32_t message;  // 0: none
    };
    const Case cases[] = {
        {"GetSessionCount", [](orbx::ICDR* d) { return d->GetSessionCount() == 0; }, -41},
        {"GetSession", [](orbx::ICDR* d) { return d->GetSession(0) == nullptr; }, -41},
        {"GetTrackCount", [](orbx::ICDR* d) { return d->GetTrackCount() == 0; }, -41},
        {"GetTrack", [](orbx::ICDR* d) { return d->GetTrack(0) == nullptr; }, -41},
        {"GetTrackByNumber", [](orbx::ICDR* d) { return d->GetTrackByNumber(1) == nullptr; }, -41},
        {"IsBlank", [](orbx::ICDR* d) { return !d->IsBlank(); }, -41},
        {"GetCapacity", [](orbx::ICDR* d) { return d->GetCapacity() == 0; }, -40},
        {"GetCapacityBytes", [](orbx::ICDR* d) { return d->GetCapacityBytes() == 0; }, -40},
        {"GetWritableBlocks", [](orbx::ICDR* d) { return d->GetWritableBlocks() == 0; }, -40},
        {"Clone", [](orbx::ICDR* d) { return d->Clone() == nullptr; }, -41},
        {"GetSessionByNumber", [](orbx::ICDR* d) { return d->GetSessionByNumber(1) == nullptr; }, 0},
        {"GetDiscType", [](orbx::ICDR* d) { return d->GetDiscType() == -1; }, 0},
        {"HasDiscChanged", [](orbx::ICDR* d) { return d->HasDiscChanged(); }, 0},
        {"IsMultisession", [](orbx::ICDR* d) { return !d->IsMultisession(); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        // Messages and last error are reset per row; otherwise the -41 of one row could pass for
        // the result of the next, and the silent rows would fail.
        relay.messages.clear();
        ORBX_SetLastError(0, nullptr);
        EXPECT_TRUE(c.answersNothing(disc));
        if (c.message == 0) {
            EXPECT_TRUE(relay.messages.empty());
            EXPECT_EQ(ORBX_GetLastError(), 0);
            continue;
        }
        // Fatal on purpose of the next line: indexing messages[0] needs an entry, and a second
        // message for one call would be wrong as well.
        ASSERT_EQ(relay.messages.size(), 1u);
        EXPECT_EQ(relay.messages[0], (std::vector<std::int32_t>{22, 1, c.message}));
        EXPECT_EQ(ORBX_GetLastError(), c.message);
        EXPECT_EQ(ORBX_GetLastErrorProperties(), nullptr) << "the state messages carry no parameters";
    }
    // The same answers through the raw table, as a host calls them.
    EXPECT_EQ(disctest::callSlot<std::int32_t>(disc, 11), 0);
    // Slot numbers are positions in the table, so a virtual method inserted ahead of one of them
    // shifts what the number reaches.
    EXPECT_EQ(disctest::callSlot<std::int32_t>(disc, 36), -1);
    EXPECT_EQ(disctest::callSlot<std::int32_t>(disc, 66), 150);
    disc->Release();
}

TEST_F(DiscObject, TheHolderFaceSharesTheCountAndItsLastReleaseDestroysTheDisc)
{
    std::int32_t error = 0;
    orbx::ICDR* disc = create(3, &error);
    ASSERT_NE(disc, nullptr);
    // One reference is the fixture's own; the disc adds two.
    EXPECT_EQ(countOf(drive), 3) << "the disc holds the drive and its status device";
    void* asCdRom = nullptr;
    void* asCdr = nullptr;
    void* main = nullptr;
    void* holder = nullptr;
    // Starts out non-null, so the null check below proves that the refused query cleared it.
    void* other = &other;
    ASSERT_TRUE(disctest::callSlot<bool>(disc, 2, std::int32_t(8), &asCdRom));
    ASSERT_TRUE(disctest::callSlot<bool>(disc, 2, std::int32_t(9), &asCdr));
    ASSERT_TRUE(disctest::callSlot<bool>(disc, 2, std::int32_t(0), &main));
    ASSERT_TRUE(disctest::callSlot<bool>(disc, 2, std::int32_t(132), &holder));
    EXPECT_FALSE(disctest::callSlot<bool>(disc, 2, std::int32_t(166), &other));
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(asCdRom, static_cast<void*>(disc));
    EXPECT_EQ(asCdr, asCdRom);
    EXPECT_EQ(main, asCdRom);
    EXPECT_NE(holder, asCdRom);
    // One creation reference plus four successful queries make 5; the refused query for 166 adds
    // none.
    EXPECT_EQ(countOf(disc), 5);
    for (int i = 0; i < 3; ++i)
        disc->Release();
    disc->Release();

    // Only the holder's reference is left: its model is not there yet, and its release is the
    // last one.
    auto* face = static_cast<orbx::ISessionTrackStructureHolder*>(holder);
    EXPECT_EQ(disctest::callSlot<void*>(holder, 3), nullptr);
    void* back = nullptr;
    // A query through the second face has to lead back to the disc's main pointer. The reference
    // it adds is given back at once, so the holder's is the last one again.
    ASSERT_TRUE(face->QueryInterface(9, &back));
    EXPECT_EQ(back, static_cast<void*>(disc));
    static_cast<orbx::ICDR*>(back)->Release();
    // Slot 1 is Release. The count goes from 1 to 0 here, so disc, face, holder and back must not
    // be used afterwards.
    EXPECT_EQ(disctest::callSlot<std::int32_t>(holder, 1), 0);
    EXPECT_EQ(countOf(drive), 1) << "the whole object went";
}

TEST_F(DiscObject, TheDiscReportsThroughTheDrivesStatusDeviceAndWithoutOneOnlyRecordsTheError)
{
    // A drive that refuses its status device.
    auto* bare = new orbxtest::CDWriterStub(WriterCaps{});
    // Built directly and not through CreateDisc, which lets the test choose the drive it sits on.
    auto* disc = new orbx::CCD_Impl(disctest::manager().get(), bare->internalFace(), {});
    ORBX_SetLastError(0, nullptr);
    EXPECT_EQ(disc->GetSessionCount(), 0);
    EXPECT_EQ(ORBX_GetLastError(), -41);
    EXPECT_EQ(disc->GetCapacity(), 0);
    EXPECT_EQ(ORBX_GetLastError(), -40);
    orbx::ICDReader_Internal* reader = disc->GetDrive();
    EXPECT_EQ(reader, bare->internalFace());
    // GetDrive hands out a counted reference; without this release the stub's count below would be
    // 2.
    reader->Release();
    disc->Release();
    EXPECT_EQ(countOf(bare->internalFace()), 1);
    bare->Release();
    EXPECT_TRUE(relay.messages.empty());
}

TEST_F(DiscObject, AThrowingConstructionGivesItsCodeAndLeavesTheDriveFree)
{
    struct Case {
        Throw what;
        std::uint32_t flags;
        std::int32_t error;
    };
    // Flags 3 and 1 have bit 0 set, which keeps a disc that can't attach, but a disc whose
    // construction throws is not returned for them either. The code depends on the exception's
    // type, not on the flags.
    const Case cases[] = {{Throw::Standard, 3, 800}, {Throw::BaseLibrary, 0, 800}, {Throw::Int, 3, 801},
                          {Throw::Int, 1, 801}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        SCOPED_TRACE(c.flags);
        g.onDeviceInfo = c.what;
        std::int32_t error = 0;
        EXPECT_EQ(create(c.flags, &error), nullptr);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(countOf(drive), 1) << "the half-made disc holds nothing";

        // The drive's lock is free: another thread gets through an operation that takes it.
        g.onDeviceInfo = Throw::Nothing;
        bool answered = false;
        DriveInfo info{};
        std::thread other([&] { answered = drive->GetDeviceInfo(&info); });
        // The join comes before answered and info are read, so the other thread's writes are
        // finished and visible. A lock left held would show as a hang here, not as a failed check.
        other.join();
        EXPECT_TRUE(answered);
        EXPECT_EQ(info.hostAdapter, 0xFE);
    }
}

// The same drive stack as a host meets it: the MMC writer driver on a virtual drive without
// a medium, whose messages reach the manager's feedback.
class DiscOnVirtualDrive : public devtest::MmcDriveTest {};

TEST_F(DiscOnVirtualDrive, AnUnattachedDiscNeedsNoMediumAndReportsThroughTheManager)
{
    targets = 1;
    ASSERT_TRUE(bus.load("[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\n[Adapter0.Target0]\nVendor=EMUDRV\n"
                         "Product=VIRTUAL RW\nMedium=none\n"));
    orbx::IProperties* properties = ORBX_CreateProperties();
    // SetFloat is given the float's 32-bit pattern. 999.0f travels as 0x4479C000; a plain
    // conversion would pass the integer 999, which is a different pattern.
    properties->SetFloat("Device", std::bit_cast<std::uint32_t>(999.0f));
    DriverContext* context = OpenDriver(&kMmcWriterDriver, 0, 0, manager, properties);
    properties->Release();
    ASSERT_NE(context, nullptr);
    void* devices = nullptr;
    ASSERT_TRUE(manager->QueryInterface(orbx::iid::StatusDeviceManager, &devices));
    auto* relay = static_cast<orbx::IStatusDeviceManager*>(devices);
    orbx::ICDWriter* drive = orbx::CreateDriveObject(manager, relay, &kMmcWriterDriver, context, nullptr, "");
    // Gives back the reference from the query above; the test doesn't touch relay after this.
    relay->Release();
    ASSERT_NE(drive, nullptr);
    // Drops what opening and creating the drive sent, so that exactly one -41 can be expected
    // below.
    messages.clear();

    std::int32_t error = -1;
    orbx::ICDR* disc = drive->CreateDisc(3, &error);
    ASSERT_NE(disc, nullptr);
    EXPECT_EQ(error, 0);
    EXPECT_FALSE(disc->IsAttached());
    EXPECT_EQ(disc->GetSessionCount(), 0);
    ASSERT_EQ(messages.countOf(-41), 1);
    // pairs.back() is the latest message, so this check has to follow GetSessionCount before
    // another call can send something.
    EXPECT_EQ(messages.pairs.back(), (std::pair<std::int32_t, std::int32_t>{22, 1}));
    EXPECT_EQ(ORBX_GetLastError(), -41);
    EXPECT_EQ(disc->GetDiscType(), -1);
    disc->Release();
    EXPECT_EQ(countOf(drive), 1);
    drive->Release();
}

} // namespace
