// The random-access area over the drive object with the DVD driver on a virtual formatted
// DVD+RW: the commands its transfers, opens, closes and formats send (the module's command
// log), the bytes that end on the medium, the drive's lock counts and the messages.
#include "orbx/IEnum.h"
#include "orbx/IManager.h"
#include "orbx/IProperties.h"
#include "orbx/IStatusDeviceManager.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/OrbxExports.h"
#include "orbx/ICDInfo.h"
#include "orbx/IRAAreaFormat.h"
#include "disc/DriveObjectFactory.h"
#include "orbx/ICDWriter.h"
#include "disc/IDriverContextGuard.h"
#include "orbx/IRADisc.h"
#include "disc/RAAreaFactory.h"
#include "driver/DriverContext.h"
#include "driver/DriverOpen.h"
#include "tests/device/MmcDriveFixture.h"
#include "tavu/win32/clock.h"
#include "tavu/win32/sleep.h"

#include "DiscTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using devtest::Bytes;
using devtest::FaultKind;

// The numbers behind the expected commands: a 65,536-byte transfer holds 32 blocks of 2048 bytes,
// an ECC block has 16 of them, and the medium is 4096 blocks, or 8 MiB.
constexpr std::uint32_t kBlock = 2048;
constexpr std::uint32_t kCapacity = 4096;
constexpr int kRead10 = 0x28, kWrite10 = 0x2A, kVerify10 = 0x2F, kFormatUnit = 0x04, kCloseTrackSession = 0x5B;

// Command blocks carry addresses with the high byte first: 00 00 00 84 is block 132.
std::uint32_t be32(const std::uint8_t* p) { return (p[0] << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }

// The drive's waits pass no real time: a sleep moves the module's clock and yields. The
// library's clock stands still, so that the polls while the module's worker runs in real time
// never add up to a time-out on a loaded machine; every wait here ends by the drive's answer.
devtest::VirtualBus* g_bus = nullptr;
void fakeSleep(std::uint32_t ms)
{
    // The sleep hook is a plain function without a context argument, so it finds the bus through
    // the global, which is null outside a running test.
    if (g_bus)
        g_bus->advanceClock(ms);
    std::this_thread::yield();
}
std::int64_t fakeClock() { return 4000000000LL * 1000000; }

// The area's status device: the drive's, with the progress it is given kept.
class ProgressKeeper final : public orbx::IStatusDevice {
public:
    // Takes no reference on the inner device, so the keeper has to go before the fixture releases
    // that device.
    explicit ProgressKeeper(orbx::IStatusDevice* inner) : inner_(inner) {}
    // The count is only kept for checking: reaching zero deletes nothing, since the fixture's
    // unique_ptr owns the object. It starts at 1 and must be back at 1 once the area is released.
    std::int32_t AddRef() override { return ++count; }
    std::int32_t Release() override { return --count; }
    bool QueryInterface(std::int32_t, void** out) override { return *out = nullptr, false; }
    void SetClassFilter(std::int32_t c, std::uint8_t f) override { inner_->SetClassFilter(c, f); }
    std::uint8_t GetClassFilter(std::int32_t c) override { return inner_->GetClassFilter(c); }
    bool IsFiltered(std::int32_t id) override { return inner_->IsFiltered(id); }
    void Message(std::int32_t c1, std::int32_t c2, std::int32_t id, orbx::IProperties* p) override
    {
        // Messages go on to the drive's own device, where the tests count them; progress, by
        // contrast, stops here.
        inner_->Message(c1, c2, id, p);
    }
    void SetProgress(std::int32_t channel, std::int32_t percent) override { progress.push_back({channel, percent}); }
    void SetProgress2(std::int32_t, std::int32_t) override {}
    // Never reports an abort, so no operation under test is cut short by the user's side.
    bool IsAborted(std::int32_t) override { return false; }
    orbx::IProperties* CreateProperties() override { return inner_->CreateProperties(); }
    void SetSpeed(std::int32_t, std::uint64_t) override {}

    std::int32_t count = 1;
    std::vector<std::pair<std::int32_t, std::int32_t>> progress;

private:
    orbx::IStatusDevice* inner_;
};

class RAAreaOnDvdPlusRw : public devtest::MmcDriveTest {
protected:
    void SetUp() override
    {
        // The base class comes first, then the global bus, and the hooks last, so that a sleep
        // through the hook already finds its bus.
        MmcDriveTest::SetUp();
        g_bus = &bus;
        previousSleep = tavu::win32::setSleepFunction(fakeSleep);
        previousClock = tavu::win32::setClockFunction(fakeClock);
    }
    void TearDown() override
    {
        // The area goes first because it holds the keeper, whose count is checked right after; the
        // keeper goes before the device it forwards to. Every pointer is tested, since a failed
        // assertion in open() can leave the later ones null.
        if (area)
            area->Release();
        if (keeper) {
            EXPECT_EQ(keeper->count, 1) << "the area gave back its status device";
            keeper.reset();
        }
        if (device)
            device->Release();
        // The hooks are taken out before g_bus is cleared, and the base class is torn down last,
        // after everything that works on its bus has been released.
        tavu::win32::setSleepFunction(previousSleep);
        tavu::win32::setClockFunction(previousClock);
        g_bus = nullptr;
        if (guard)
            guard->Release();
        if (drive)
            drive->Release();
        if (properties)
            properties->Release();
        MmcDriveTest::TearDown();
    }
    // A formatted DVD+RW of kCapacity blocks whose medium is `image` (the pattern when it
    // does not exist yet), the drive object over the DVD driver and the area of track 1.
    void open(const std::string& image = "dvdrw.img")
    {
        targets = 1;
        original = disctest::patternBlocks(kCapacity, kBlock);
        // A plain name means a file in the bus's folder, written here. A name with a colon is a
        // full Windows path whose file the caller has already prepared, so it is left alone.
        if (image.find(':') == std::string::npos)
            bus.folder.write(image, std::string(original.begin(), original.end()));
        ASSERT_TRUE(bus.load("[Scenario]\nAdapters=1\n[Adapter0]\nIdentifier=VIRTUAL HA\nTargets=1\nMaxTransfer=65536\n"
                             "[Adapter0.Target0]\nVendor=EMUDRV\nProduct=VIRTUAL DVDRW\nRevision=1.00\n"
                             "Medium=DVD+RW\nFormatted=1\nStatus=complete\nImmediatePolls=2\nCapacity=" +
                             std::to_string(kCapacity) + "\nImage=" + image + "\n"));
        properties = ORBX_CreateProperties();
        // The setter takes the float's bit pattern as an integer. Passing 999 directly would store
        // quite different bits.
        properties->SetFloat("Device", std::bit_cast<std::uint32_t>(999.0f));
        DriverContext* context = OpenDriver(&kMmcDvdDriver, 0, 0, manager, properties);
        ASSERT_NE(context, nullptr);
        void* p = nullptr;
        ASSERT_TRUE(manager->QueryInterface(orbx::iid::StatusDeviceManager, &p));
        auto* relay = static_cast<orbx::IStatusDeviceManager*>(p);
        drive = orbx::CreateDriveObject(manager, relay, &kMmcDvdDriver, context, nullptr, "Host:0, Target:0");
        relay->Release();
        ASSERT_NE(drive, nullptr);
        // Both interfaces come from queries on the drive, and each result is a reference of its
        // own that TearDown releases.
        ASSERT_TRUE(drive->QueryInterface(orbx::iid::DriverContextGuard, &p));
        guard = static_cast<orbx::IDriverContextGuard*>(p);
        ASSERT_TRUE(drive->QueryInterface(orbx::iid::StatusDevice, &p));
        device = static_cast<orbx::IStatusDevice*>(p);
        keeper = std::make_unique<ProgressKeeper>(device);
        DriverContext* c = guard->GetDriverContext();
        orbx::ICDInfo* info = c->driver->readCdStructure(c, 0x53E);
        ASSERT_NE(info, nullptr);
        ASSERT_EQ(info->GetDiscTypeIndex(), kDvdPlusRw);
        area = orbx::CreateRAArea(guard, info, kDvdPlusRw, 1, 1, keeper.get());
        // The structure was only needed to create the area; the reference the driver's read
        // returned is given back here.
        info->Release();
        ASSERT_NE(area, nullptr);
        // The commands sent while opening are dropped from the log, along with the messages, so a
        // test sees only what it causes itself.
        ASSERT_TRUE(bus.setLogDataOutLimit(0, 0, 1 << 20));
        bus.clearLog();
        messages.clear();
    }
    orbx::IRAArea* ra() { return static_cast<orbx::IRAArea*>(area); }
    // The transfers in the log as "READ 32x16" and the like.
    std::vector<std::string> transfers()
    {
        std::vector<std::string> out;
        for (const auto& e : log()) {
            // Commands other than the three transfers have no name here and are left out, so the
            // expected lists need not mention status polls or flushes.
            const char* name = e.opcode == kRead10 ? "READ" : e.opcode == kWrite10 ? "WRITE" : e.opcode == kVerify10 ? "VERIFY" : nullptr;
            if (name)
                out.push_back(std::string(name) + " " + std::to_string(be32(e.cdb + 2)) + "x" +
                              std::to_string((e.cdb[7] << 8) | e.cdb[8]));
        }
        return out;
    }
    // Reads through the area itself, so it adds READ commands to the log; clear the log first if
    // the transfers are to be compared. A failed read is reported but does not stop the test,
    // because an ASSERT cannot be used in a function that returns a value.
    std::vector<std::uint8_t> mediumBlocks(std::uint64_t first, std::uint64_t count)
    {
        std::vector<std::uint8_t> out(count * kBlock);
        EXPECT_TRUE(ra()->Read(first, out.data(), count));
        return out;
    }
    // The counts come back through references because ASSERT needs a void function. They are
    // running totals, so callers compare locks minus unlocks with a value taken earlier. The
    // module must already be loaded: GetModuleHandleW does not load it.
    void lockCounts(int& locks, int& unlocks)
    {
        auto counts = reinterpret_cast<int(__cdecl*)(int, int, int*, int*)>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"vor_spti.dll"), "VorSpti_GetLockCounts")));
        ASSERT_NE(counts, nullptr);
        counts(0, 0, &locks, &unlocks);
    }

    orbx::IProperties* properties = nullptr;
    orbx::ICDWriter* drive = nullptr;
    orbx::IDriverContextGuard* guard = nullptr;
    orbx::IRADisc* area = nullptr;
    orbx::IStatusDevice* device = nullptr;
    std::unique_ptr<ProgressKeeper> keeper;
    tavu::win32::SleepFunction previousSleep = nullptr;
    tavu::win32::ClockFunction previousClock = nullptr;
    // What the medium holds before a test writes to it, used to check that neighbouring blocks are
    // untouched.
    Bytes original;
};

TEST_F(RAAreaOnDvdPlusRw, TheAreaDescribesTheFormattedDisc)
{
    open();
    EXPECT_EQ(area->GetRABlockSize(), kBlock);
    EXPECT_EQ(area->GetBlockingFactor(), 16u);
    // 65,536 / 2048 = 32, which is two ECC blocks.
    EXPECT_EQ(area->GetMaxTransferBlocks(), 32u) << "65,536-byte transfers";
    EXPECT_EQ(ra()->GetRAStart(), 0u);
    EXPECT_EQ(ra()->GetRAEnd(), kCapacity);
    EXPECT_EQ(ra()->GetRecordedEnd(), kCapacity);
    EXPECT_TRUE(ra()->IsWritable());
    EXPECT_TRUE(ra()->IsReadable());
    EXPECT_TRUE(area->SupportsModes(0));
    EXPECT_TRUE(area->SupportsModes(3));
    EXPECT_FALSE(ra()->IsDiscChanged());
}

TEST_F(RAAreaOnDvdPlusRw, WritesGoOutInWholeEccBlocks)
{
    open();
    const Bytes forty = disctest::patternBlocks(41, kBlock + 5);
    ASSERT_TRUE(ra()->Write(0, forty.data(), 40));
    // Blocks 0 to 31 fill one transfer and go out directly. The last eight, 32 to 39, cover only
    // half of the ECC block 32 to 47, so it is read, patched and written whole.
    EXPECT_EQ(transfers(), (std::vector<std::string>{"WRITE 0x32", "READ 32x16", "WRITE 32x16"}));
    const Bytes three(3 * kBlock, 0xA5);
    bus.clearLog();
    ASSERT_TRUE(ra()->Write(5, three.data(), 3));
    // Blocks 5 to 7 lie inside the ECC block 0 to 15, which is read and written back even for
    // three blocks.
    EXPECT_EQ(transfers(), (std::vector<std::string>{"READ 0x16", "WRITE 0x16"}));
    EXPECT_GE(ra()->GetRecordedEnd(), 8u);

    // Three whole ECC blocks, built in the order of the writes: the old pattern, which must
    // survive in blocks 40 to 47, then the forty blocks, then the three laid over them.
    Bytes expected(original.begin(), original.begin() + 48 * kBlock);
    std::memcpy(expected.data(), forty.data(), 40 * kBlock);
    std::memcpy(expected.data() + 5 * kBlock, three.data(), 3 * kBlock);
    bus.clearLog();
    EXPECT_EQ(mediumBlocks(0, 48), expected);
    EXPECT_EQ(transfers(), (std::vector<std::string>{"READ 0x32", "READ 32x16"}));
}

TEST_F(RAAreaOnDvdPlusRw, AWriteErrorOnTheSecondChunkKeepsTheFirst)
{
    open();
    const std::uint64_t endBefore = ra()->GetRecordedEnd();
    // Sense 3/0C/00 is a write error on the medium. The fault lets the first WRITE pass and hits
    // the second.
    fail(kWrite10, FaultKind::Sense, 3, 0x0C, 0, 1, 1);
    const Bytes data = disctest::patternBlocks(64, kBlock + 7);
    // 64 blocks make two full transfers, 0 to 31 and 32 to 63, both on ECC boundaries, so no read
    // comes between them.
    EXPECT_FALSE(ra()->Write(0, data.data(), 64));
    EXPECT_EQ(ORBX_GetLastError(), -25);
    orbx::IProperties* p = ORBX_GetLastErrorProperties();
    ASSERT_NE(p, nullptr);
    // Starting at -1 shows a property that was never set, since 0 is a valid ASCQ.
    std::int32_t key = -1, asc = -1, ascq = -1;
    p->GetIntA("SENSEKEY", &key);
    p->GetIntA("ASC", &asc);
    p->GetIntA("ASCQ", &ascq);
    p->Release();
    EXPECT_EQ(key, 3);
    EXPECT_EQ(asc, 0x0C);
    EXPECT_EQ(ascq, 0);
    EXPECT_EQ(messages.countOf(-25), 1);
    EXPECT_EQ(ra()->GetRecordedEnd(), endBefore);
    bus.clearFaults();
    EXPECT_EQ(mediumBlocks(0, 32), Bytes(data.begin(), data.begin() + 32 * kBlock));
    // The failed chunk must have left the old blocks in place.
    EXPECT_EQ(mediumBlocks(32, 32), Bytes(original.begin() + 32 * kBlock, original.begin() + 64 * kBlock));
}

TEST_F(RAAreaOnDvdPlusRw, ReadsAndVerifiesInWholeTransfers)
{
    open();
    EXPECT_EQ(mediumBlocks(100, 100), Bytes(original.begin() + 100 * kBlock, original.begin() + 200 * kBlock));
    // Reads are split by transfer size alone: they start at block 100, which is no multiple of 16,
    // and the last one takes the 4 blocks left after 3 x 32.
    EXPECT_EQ(transfers(), (std::vector<std::string>{"READ 100x32", "READ 132x32", "READ 164x32", "READ 196x4"}));
    bus.clearLog();
    const std::uint64_t end = ra()->GetRecordedEnd();
    // Nothing has been written yet, so the medium still equals the pattern and the comparison
    // succeeds.
    ASSERT_TRUE(ra()->Verify(0, original.data(), 32));
    EXPECT_EQ(transfers(), (std::vector<std::string>{"VERIFY 0x32"}));
    EXPECT_EQ(ra()->GetRecordedEnd(), end);
}

TEST_F(RAAreaOnDvdPlusRw, OpenTakesTheDriveAndCloseGivesItBack)
{
    open();
    int locks0 = 0, unlocks0 = 0, locks = 0, unlocks = 0;
    // Opening the drive object may already have taken locks, so only the change from this starting
    // point is checked.
    lockCounts(locks0, unlocks0);
    ASSERT_TRUE(area->Open(1));
    lockCounts(locks, unlocks);
    EXPECT_EQ(locks - unlocks, locks0 - unlocks0 + 1) << "one lock more while open";
    EXPECT_EQ(ra()->GetOpenMode(), 1u);
    bus.clearLog();
    EXPECT_TRUE(area->Close());
    // Either command will do: SYNCHRONIZE CACHE (0x35) or CLOSE TRACK/SESSION. The check fails
    // only when neither was sent.
    EXPECT_FALSE(cdbsOf(0x35).empty() && cdbsOf(kCloseTrackSession).empty()) << "the track close flushes";
    lockCounts(locks, unlocks);
    EXPECT_EQ(locks - unlocks, locks0 - unlocks0) << "balanced";

    // An open with no mode opens the track and closes nothing.
    ASSERT_TRUE(area->Open(0));
    bus.clearLog();
    EXPECT_TRUE(area->Close());
    EXPECT_TRUE(cdbsOf(kCloseTrackSession).empty());
    EXPECT_TRUE(cdbsOf(0x35).empty());
}

TEST_F(RAAreaOnDvdPlusRw, AFlushThatFailsOnCloseFailsTheCloseWithTheDrivesSense)
{
    open();
    int locks0 = 0, unlocks0 = 0, locks = 0, unlocks = 0;
    lockCounts(locks0, unlocks0);
    ASSERT_TRUE(area->Open(1));
    const Bytes data = disctest::patternBlocks(32, kBlock + 3);
    // Two whole ECC blocks, so the write succeeds without a read and leaves data for the close to
    // flush.
    ASSERT_TRUE(ra()->Write(0, data.data(), 32));
    // Both of the recorder class's SYNCHRONIZE CACHE commands fail: the blocks may still be
    // in the drive's cache.
    fail(0x35, FaultKind::Sense, 3, 0x0C, 0);
    // Cleared after the write, so the count of -70 below belongs to the close alone.
    messages.clear();
    EXPECT_FALSE(area->Close());
    EXPECT_EQ(cdbsOf(0x35).size(), 2u);
    EXPECT_EQ(ORBX_GetLastError(), -70);
    EXPECT_EQ(messages.countOf(-70), 1);
    orbx::IProperties* p = ORBX_GetLastErrorProperties();
    ASSERT_NE(p, nullptr);
    std::int32_t key = -1, asc = -1;
    p->GetIntA("SENSEKEY", &key);
    p->GetIntA("ASC", &asc);
    p->Release();
    EXPECT_EQ(key, 3);
    EXPECT_EQ(asc, 0x0C);
    lockCounts(locks, unlocks);
    // A failed flush must not keep the lock, or the drive would stay locked after the area is
    // closed.
    EXPECT_EQ(locks - unlocks, locks0 - unlocks0) << "the drive is given back all the same";
    bus.clearFaults();
}

TEST_F(RAAreaOnDvdPlusRw, ARefusedFormatReportsItsSense)
{
    open();
    orbx::IEnum* formats = ra()->EnumFormats();
    ASSERT_NE(formats, nullptr);
    // The format is a reference of its own: it outlives the enumeration released next and serves
    // both Format calls below.
    auto* format = static_cast<orbx::IRAAreaFormat*>(formats->Next(orbx::iid::RAAreaFormat));
    formats->Release();
    ASSERT_NE(format, nullptr);
    // Sense 5/26 is the drive's refusal of a field in the parameter list.
    fail(kFormatUnit, FaultKind::Sense, 5, 0x26, 0);
    EXPECT_FALSE(ra()->Format(format));
    EXPECT_EQ(ORBX_GetLastError(), -65);
    EXPECT_EQ(messages.countOf(-65), 1);
    orbx::IProperties* p = ORBX_GetLastErrorProperties();
    ASSERT_NE(p, nullptr);
    std::int32_t key = -1, asc = -1;
    // The sense key is read here under its name with percent signs, while the write and flush
    // tests use the plain one.
    p->GetIntA("%_SENSEKEY%", &key);
    p->GetIntA("ASC", &asc);
    p->Release();
    EXPECT_EQ(key, 5);
    EXPECT_EQ(asc, 0x26);
    // Without this the second Format would be refused like the first.
    bus.clearFaults();

    // Accepted, it reports the drive's progress on channel 26 and the disc stays formatted.
    ASSERT_TRUE(ra()->Format(format));
    format->Release();
    // Checked first, because the loop below would pass on an empty list.
    ASSERT_FALSE(keeper->progress.empty());
    for (const auto& [channel, percent] : keeper->progress)
        EXPECT_EQ(channel, 26);
    // The log has not been cleared since open(), so it holds both attempts of the refused call,
    // which still gave only one -65 message, and the single one of the good call.
    EXPECT_EQ(cdbsOf(kFormatUnit).size(), 3u) << "the refused one twice, the good one once";
    EXPECT_EQ(ra()->GetRALength(), kCapacity);
}

// The Wine half of a pair: two writes to a virtual DVD+RW whose medium lies where
// ORBX_RA_AREA_OUT says, with the medium before them and the written blocks beside it; the
// Linux half lays the blocks over the old medium with dd and compares with cmp.
class RAAreaOnDvdPlusRwPair : public RAAreaOnDvdPlusRw {};

TEST_F(RAAreaOnDvdPlusRwPair, WritesForDdAndCmp)
{
    const std::wstring out = disctest::windowsPathFromEnv("ORBX_RA_AREA_OUT");
    // Without the variable there is no place for the files, so the test is skipped, not failed.
    if (out.empty())
        GTEST_SKIP() << "ORBX_RA_AREA_OUT is not set";
    const Bytes before = disctest::patternBlocks(kCapacity, kBlock);
    ASSERT_TRUE(disctest::writeFile(out + L"\\before.img", before));
    // Written before open(), which leaves the medium alone when its name is a full path with a
    // drive letter.
    ASSERT_TRUE(disctest::writeFile(out + L"\\medium.img", before));
    std::string mediumPath;
    for (wchar_t ch : out + L"\\medium.img")
        mediumPath.push_back(static_cast<char>(ch));
    open(mediumPath);
    const Bytes forty = disctest::patternBlocks(40, kBlock + 11);
    const Bytes three(3 * kBlock, 0x3C);
    ASSERT_TRUE(ra()->Write(0, forty.data(), 40));
    // Overlaps blocks 5 to 7 of the write before it, so the blocks must be laid over the old
    // medium in this same order.
    ASSERT_TRUE(ra()->Write(5, three.data(), 3));
    // Starts at block 4076 and ends with 4092, so it begins and ends inside ECC blocks: 4064 to
    // 4075 and 4093 to 4095 must keep their old content.
    ASSERT_TRUE(ra()->Write(kCapacity - 20, forty.data(), 17));
    ASSERT_TRUE(disctest::writeFile(out + L"\\forty.bin", Bytes(forty.begin(), forty.begin() + 40 * kBlock)));
    ASSERT_TRUE(disctest::writeFile(out + L"\\three.bin", three));
    ASSERT_TRUE(disctest::writeFile(out + L"\\tail.bin", Bytes(forty.begin(), forty.begin() + 17 * kBlock)));
    // The block number at which tail.bin belongs, 4076, so that the other half need not know the
    // capacity.
    ASSERT_TRUE(disctest::writeText(out + L"\\tail.seek", std::to_string(kCapacity - 20)));
}

} // namespace
