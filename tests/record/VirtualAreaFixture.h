#pragma once
// The random-access area of a virtual DVD+RW or DVD-RAM (formatted, 4096 blocks holding a
// pattern) over the drive object with the DVD driver, seen through a spy, with the library's
// sleep and clock replaced; and fragmented images over blocks in memory with the session
// descriptor and verifiers a write and its verification need.
#include "WriteTestSupport.h"

#include "orbx/IStatusDeviceManager.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/ICDInfo.h"
#include "disc/DriveObjectFactory.h"
#include "orbx/ICDWriter.h"
#include "disc/IDriverContextGuard.h"
#include "disc/RAAreaFactory.h"
#include "driver/DriverContext.h"
#include "driver/DriverOpen.h"
#include "image/CDiscImageVerifier_Impl.h"
#include "orbx/ISessionDescriptor.h"
#include "image/SessionImages.h"
#include "driver/SessionLayout.h"
#include "tavu/win32/clock.h"
#include "tavu/win32/sleep.h"
#include "tests/device/MmcDriveFixture.h"

#include <gtest/gtest.h>

#include <bit>
#include <deque>
#include <memory>
#include <string>
#include <thread>

namespace writetest::virtualarea {

inline constexpr std::uint64_t kBlock = 2048;

// A descriptor of `tracks` Mode 1 tracks of `length` blocks each, the first at `start`.
inline orbx::Ref<orbx::ISessionDescriptor> trackDescriptor(std::int32_t start, std::int32_t length,
                                                           std::uint32_t tracks = 1)
{
    orbx::SessionLayoutPtr layout = orbx::MakeDefaultLayout(tracks);
    layout->readMode = 4;
    layout->blockSize = static_cast<std::int32_t>(kBlock);
    layout->trackCount = static_cast<std::int32_t>(tracks);
    for (std::uint32_t i = 0; i < tracks; ++i) {
        orbx::SessionTrackEntry& t = layout->track(i);
        t.number = static_cast<std::int32_t>(i + 1);
        t.trackMode = 1;
        t.control = 4;
        t.pregap = 0;
        t.start = start + static_cast<std::int32_t>(i) * length;
        t.length = length;
        t.sectorFormat = 8;
    }
    return orbx::Ref<orbx::ISessionDescriptor>::adopt(orbx::CreateSessionDescriptor(*layout));
}

// Fragments [from, to) of one image over `data`, each with its kind and weight.
struct Part {
    std::int64_t from, to;
    std::int32_t kind;
    double weight;
};

// A fragmented image with ended queues: the parts of data as fragments, `sessions` sessions
// whose one descriptor has `tracks` tracks of `length` blocks from the first part's start
// (the parts' total when length is 0), and verifiers added with verify().
class ImageOf {
public:
    ImageOf(const Bytes& data, std::initializer_list<Part> parts, std::int32_t length = 0, std::int32_t sessions = 1,
            std::uint32_t tracks = 1)
        : image_(new FragmentImage)
    {
        std::int64_t first = parts.size() ? parts.begin()->from : 0, total = 0;
        for (const Part& p : parts) {
            slices_.emplace_back(data.begin() + (p.from - first) * kBlock, data.begin() + (p.to - first) * kBlock);
            auto stream = memoryBlocks(slices_.back(), kBlock);
            image_->add(p.from, stream.get(), p.kind, p.weight);
            total += p.to - p.from;
        }
        auto descriptor = trackDescriptor(static_cast<std::int32_t>(first),
                                          length ? length : static_cast<std::int32_t>(total), tracks);
        for (std::int32_t s = 0; s < sessions; ++s)
            image_->AddSessionDescriptor(descriptor.get());
        image_->EndFragments();
        image_->SelectQueue(0);
    }
    ~ImageOf() { image_->Release(); }
    // A verifier comparing `expected` with the disc from block `start` on.
    void verify(std::int64_t start, const Bytes& expected, double weight = 1.0)
    {
        slices_.push_back(expected);
        auto stream = memoryBlocks(slices_.back(), kBlock);
        auto entry = orbx::Ref<orbx::IDiscImageVerifier>::adopt(
            new orbx::CDiscImageVerifier_Impl(start, stream.get(), 4, weight, nullptr));
        image_->AddVerifier(entry.get());
    }
    void endVerifiers() { image_->EndVerifiers(); }
    orbx::IFragmentedDiscImage* get() const { return image_; }

private:
    FragmentImage* image_;
    std::deque<Bytes> slices_;
};

namespace detail {
inline devtest::VirtualBus* g_bus = nullptr;
inline void fakeSleep(std::uint32_t ms)
{
    if (g_bus)
        g_bus->advanceClock(ms);
    std::this_thread::yield();
}
// The drive's waits pass no real time and the library's clock stands still, so that no poll
// adds up to a time-out on a loaded machine; every wait ends by the drive's answer.
inline std::int64_t stillClock() { return 4000000000LL * 1000000; }
} // namespace detail

class VirtualAreaTest : public devtest::MmcDriveTest {
protected:
    static constexpr std::uint32_t kCapacity = 4096;

    void SetUp() override
    {
        MmcDriveTest::SetUp();
        detail::g_bus = &bus;
        previousSleep = tavu::win32::setSleepFunction(detail::fakeSleep);
        previousClock = tavu::win32::setClockFunction(detail::stillClock);
    }
    void TearDown() override
    {
        close();
        tavu::win32::setSleepFunction(previousSleep);
        tavu::win32::setClockFunction(previousClock);
        detail::g_bus = nullptr;
        MmcDriveTest::TearDown();
    }
    // A formatted disc of kCapacity blocks holding a pattern, the drive object over the DVD
    // driver and the area of its track, seen through a spy.
    void open(const char* medium, std::int32_t discType)
    {
        close();
        targets = 1;
        original = patternBlocks(kCapacity, kBlock, 77);
        bus.folder.write("medium.img", std::string(original.begin(), original.end()));
        ASSERT_TRUE(bus.load(std::string("[Scenario]\nAdapters=1\n[Adapter0]\nIdentifier=VIRTUAL HA\nTargets=1\n"
                                         "MaxTransfer=65536\n[Adapter0.Target0]\nVendor=EMUDRV\nProduct=VIRTUAL RW\n"
                                         "Revision=1.00\nMedium=") +
                             medium + "\nFormatted=1\nStatus=complete\nImmediatePolls=2\nCapacity=" +
                             std::to_string(kCapacity) + "\nImage=medium.img\n"));
        properties = ORBX_CreateProperties();
        properties->SetFloat("Device", std::bit_cast<std::uint32_t>(999.0f));
        DriverContext* context = OpenDriver(&kMmcDvdDriver, 0, 0, manager, properties);
        ASSERT_NE(context, nullptr);
        void* p = nullptr;
        ASSERT_TRUE(manager->QueryInterface(orbx::iid::StatusDeviceManager, &p));
        auto* relay = static_cast<orbx::IStatusDeviceManager*>(p);
        drive = orbx::CreateDriveObject(manager, relay, &kMmcDvdDriver, context, nullptr, "Host:0, Target:0");
        relay->Release();
        ASSERT_NE(drive, nullptr);
        ASSERT_TRUE(drive->QueryInterface(orbx::iid::DriverContextGuard, &p));
        guard = static_cast<orbx::IDriverContextGuard*>(p);
        DriverContext* c = guard->GetDriverContext();
        orbx::ICDInfo* info = c->driver->readCdStructure(c, 0x53E);
        ASSERT_NE(info, nullptr);
        ASSERT_EQ(info->GetDiscTypeIndex(), discType);
        area = orbx::CreateRAArea(guard, info, discType, 1, 1, status);
        info->Release();
        ASSERT_NE(area, nullptr);
        spy = std::make_unique<SpyDisc>(area);
        bus.clearLog();
        messages.clear();
    }
    // Gives back what open made, so that a table can open a fresh drive per row.
    void close()
    {
        spy.reset();
        if (area)
            area->Release();
        if (guard)
            guard->Release();
        if (drive)
            drive->Release();
        if (properties)
            properties->Release();
        area = nullptr;
        guard = nullptr;
        drive = nullptr;
        properties = nullptr;
    }
    Bytes mediumBlocks(std::uint64_t first, std::uint64_t count)
    {
        Bytes out(count * kBlock);
        EXPECT_TRUE(area->Read(first, out.data(), count));
        return out;
    }
    Bytes originalBlocks(std::uint64_t first, std::uint64_t count)
    {
        return Bytes(original.begin() + first * kBlock, original.begin() + (first + count) * kBlock);
    }

    orbx::IProperties* properties = nullptr;
    orbx::ICDWriter* drive = nullptr;
    orbx::IDriverContextGuard* guard = nullptr;
    orbx::IRADisc* area = nullptr;
    std::unique_ptr<SpyDisc> spy;
    StatusRecorder sd;
    tavu::win32::SleepFunction previousSleep = nullptr;
    tavu::win32::ClockFunction previousClock = nullptr;
    Bytes original;
};

} // namespace writetest::virtualarea
