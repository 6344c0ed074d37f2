// The writing road of the disc-image writer on a virtual formatted DVD+RW, through the disc
// object the drive makes: the disc's first track, its random-access face, the write speed,
// the area opened for writing, the area at the image's start written chunk by chunk, closed.
// The Wine halves of a pair: the first writes the genisoimage image and saves the scenario, the
// second attaches the saved medium and reads track 0 back in user-data blocks; cmp and isoinfo
// judge both on Linux.
#include "DiscTestSupport.h"

#include "orbx/IProperties.h"
#include "orbx/IStatusDeviceManager.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/OrbxExports.h"
#include "disc/DriveObjectFactory.h"
#include "orbx/ICDR.h"
#include "orbx/ICDWriter.h"
#include "orbx/IRADisc.h"
#include "orbx/IRawTrack.h"
#include "orbx/ITrack.h"
#include "driver/DriverOpen.h"
#include "tests/device/MmcDriveFixture.h"
#include "tavu/win32/clock.h"
#include "tavu/win32/sleep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <string>
#include <thread>

namespace {

using disctest::Bytes;
using orbx::Ref;

constexpr std::uint32_t kBlock = 2048;

// The drive's waits pass no real time: a sleep moves the module's clock and yields; the
// library's clock stands still, so every wait ends by the drive's answer.
devtest::VirtualBus* g_bus = nullptr;
void fakeSleep(std::uint32_t ms)
{
    if (g_bus)
        g_bus->advanceClock(ms);
    std::this_thread::yield();
}
std::int64_t fakeClock() { return 4000000000LL * 1000000; }

std::string narrow(const std::wstring& w)
{
    std::string s;
    for (wchar_t c : w)
        s.push_back(static_cast<char>(c));
    return s;
}

class DvdPlusRwWriteRoadPair : public devtest::MmcDriveTest {
protected:
    void SetUp() override
    {
        MmcDriveTest::SetUp();
        g_bus = &bus;
        previousSleep = tavu::win32::setSleepFunction(fakeSleep);
        previousClock = tavu::win32::setClockFunction(fakeClock);
        out = disctest::windowsPathFromEnv("ORBX_WRITE_ROAD_OUT");
        if (out.empty() || std::string(ORBX_DISC_TEST_ISO).empty())
            GTEST_SKIP() << "run by the write-road pair, which sets ORBX_WRITE_ROAD_OUT";
        fixture = disctest::readFile(disctest::windowsPathOf(ORBX_DISC_TEST_ISO));
        ASSERT_FALSE(fixture.empty());
        ASSERT_EQ(fixture.size() % kBlock, 0u);
    }
    void TearDown() override
    {
        if (disc)
            disc->Release();
        if (drive)
            drive->Release();
        tavu::win32::setSleepFunction(previousSleep);
        tavu::win32::setClockFunction(previousClock);
        g_bus = nullptr;
        MmcDriveTest::TearDown();
    }
    // The drive object over the DVD driver on the scenario, and the disc it makes.
    void attach(const std::string& ini)
    {
        targets = 1;
        ASSERT_TRUE(bus.load(ini));
        orbx::IProperties* properties = ORBX_CreateProperties();
        properties->SetFloat("Device", std::bit_cast<std::uint32_t>(999.0f));
        DriverContext* context = OpenDriver(&kMmcDvdDriver, 0, 0, manager, properties);
        properties->Release();
        ASSERT_NE(context, nullptr);
        void* p = nullptr;
        ASSERT_TRUE(manager->QueryInterface(orbx::iid::StatusDeviceManager, &p));
        auto* relay = static_cast<orbx::IStatusDeviceManager*>(p);
        drive = orbx::CreateDriveObject(manager, relay, &kMmcDvdDriver, context, nullptr, "Host:0, Target:0");
        relay->Release();
        ASSERT_NE(drive, nullptr);
        std::int32_t error = -1;
        disc = drive->CreateDisc(0, &error);
        ASSERT_NE(disc, nullptr);
        EXPECT_EQ(error, 0);
        ASSERT_TRUE(disc->IsAttached());
    }

    std::wstring out;
    Bytes fixture;
    orbx::ICDWriter* drive = nullptr;
    orbx::ICDR* disc = nullptr;
    tavu::win32::SleepFunction previousSleep = nullptr;
    tavu::win32::ClockFunction previousClock = nullptr;
};

TEST_F(DvdPlusRwWriteRoadPair, TheImageGoesOntoTheDiscThroughTrackZero)
{
    // A formatted medium a little larger than the image, whose blocks all hold a mark, so that
    // what the writer left out shows.
    const std::uint64_t blocks = fixture.size() / kBlock;
    const std::uint64_t capacity = (blocks + 16) / 16 * 16 + 32;
    ASSERT_TRUE(disctest::writeFile(out + L"\\medium.img", Bytes(capacity * kBlock, 0xA5)));
    attach("[Scenario]\nAdapters=1\n[Adapter0]\nIdentifier=VIRTUAL HA\nTargets=1\nMaxTransfer=65536\n"
           "[Adapter0.Target0]\nVendor=EMUDRV\nProduct=VIRTUAL DVDRW\nRevision=1.00\nMedium=DVD+RW\nFormatted=1\n"
           "Status=complete\nImmediatePolls=2\nCapacity=" +
           std::to_string(capacity) + "\nImage=" + narrow(out) + "\\medium.img\n");
    if (HasFatalFailure())
        return;

    auto track = Ref<orbx::ITrack>::adopt(disc->GetTrack(0));
    ASSERT_TRUE(track);
    void* p = nullptr;
    ASSERT_TRUE(track->QueryInterface(169, &p));
    auto writer = Ref<orbx::IRADisc>::adopt(static_cast<orbx::IRADisc*>(p));
    writer->SetWriteSpeed(writer->GetMaxWriteSpeed());
    ASSERT_TRUE(writer->Open(1));
    auto area = Ref<orbx::IRAArea>::adopt(writer->GetArea(0));
    ASSERT_TRUE(area);
    const std::uint64_t chunk = std::max<std::uint64_t>(writer->GetMaxTransferBlocks(), 1);
    for (std::uint64_t at = 0; at < blocks; at += chunk) {
        const std::uint64_t n = std::min(chunk, blocks - at);
        ASSERT_TRUE(area->Write(at, fixture.data() + at * kBlock, n)) << "at block " << at;
    }
    ASSERT_TRUE(writer->Close());
    area.reset();
    writer.reset();
    track.reset();

    const Bytes medium = disctest::readFile(out + L"\\medium.img");
    ASSERT_EQ(medium.size(), capacity * kBlock);
    EXPECT_TRUE(std::equal(fixture.begin(), fixture.end(), medium.begin()));
    EXPECT_TRUE(std::all_of(medium.begin() + fixture.size(), medium.end(), [](auto b) { return b == 0xA5; }))
        << "nothing written past the image";
    ASSERT_TRUE(bus.saveScenario(narrow(out) + "\\saved.ini"));
}

TEST_F(DvdPlusRwWriteRoadPair, TheSavedDiscReadsBackThroughTrackZero)
{
    const Bytes saved = disctest::readFile(out + L"\\saved.ini");
    ASSERT_FALSE(saved.empty()) << "the writing half saved no scenario";
    attach(std::string(saved.begin(), saved.end()));
    if (HasFatalFailure())
        return;
    auto track = Ref<orbx::ITrack>::adopt(disc->GetTrack(0));
    ASSERT_TRUE(track);
    void* p = nullptr;
    ASSERT_TRUE(track->QueryInterface(orbx::iid::RawTrack, &p));
    auto raw = Ref<orbx::IRawTrack>::adopt(static_cast<orbx::IRawTrack*>(p));
    ASSERT_TRUE(raw->SetSectorFormat(8, false));
    EXPECT_EQ(track->GetBlockSize(), kBlock);
    auto read = Ref<orbx::IReadStream>::adopt(track->GetReadStream());
    ASSERT_TRUE(read);
    const Bytes delivered = disctest::readAll(read.get());
    ASSERT_GE(delivered.size(), fixture.size());
    EXPECT_TRUE(std::equal(fixture.begin(), fixture.end(), delivered.begin()));
    ASSERT_TRUE(disctest::writeFile(out + L"\\track0.bin", delivered));
}

} // namespace
