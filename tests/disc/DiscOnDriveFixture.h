#pragma once
// A disc object on one virtual writer drive, made through the drive object as hosts make it,
// with every message the library sends kept with its two leading values and the integer
// parameters the tests look at.
#include "DiscTestSupport.h"

#include "core/IFeedback.h"
#include "core/IProperties.h"
#include "core/IStatusDeviceManager.h"
#include "core/InterfaceNumbers.h"
#include "core/OrbxExports.h"
#include "disc/DriveObjectFactory.h"
#include "disc/ICDR.h"
#include "disc/ICDReader_Internal.h"
#include "disc/ICDWriter.h"
#include "driver/DriverOpen.h"
#include "tests/device/MmcDriveFixture.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

namespace disctest {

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

class DiscOnDrive : public devtest::MmcDriveTest {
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

} // namespace disctest
