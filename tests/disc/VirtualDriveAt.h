#pragma once
// A drive object over one virtual drive of vor_spti.dll at a chosen host adapter, and the
// disc objects it makes; the messages of the drive and its discs reach `messages`.
#include "DiscTestSupport.h"

#include "orbx/IStatusDeviceManager.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/OrbxExports.h"
#include "disc/DriveObjectFactory.h"
#include "orbx/ICDR.h"
#include "orbx/ICDWriter.h"
#include "driver/DriverOpen.h"
#include "tests/device/MmcDriveFixture.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>

namespace disctest {

class VirtualDriveAt : public devtest::MmcDriveTest {
protected:
    void TearDown() override
    {
        if (drive) {
            EXPECT_EQ(countOf(drive), 1) << "every disc object gave its reference on the drive back";
            drive->Release();
        }
        devtest::MmcDriveTest::TearDown();
    }
    // The scenario text of a drive section ("Medium=CD-R\n...") at adapter:0:0; the adapters
    // before it hold no drive.
    std::string scenario(const std::string& target)
    {
        std::string ini = "[Scenario]\nAdapters=" + std::to_string(adapter + 1) + "\n";
        for (int a = 0; a < adapter; ++a)
            ini += "[Adapter" + std::to_string(a) + "]\nTargets=1\n[Adapter" + std::to_string(a) +
                   ".Target0]\nPresent=0\n";
        const std::string section = "Adapter" + std::to_string(adapter) + ".Target0";
        std::string body = target;
        for (std::size_t at = body.find("[Track"); at != std::string::npos; at = body.find("[Track", at + 1))
            body.replace(at, 1, "[" + section + ".");
        return ini + "[Adapter" + std::to_string(adapter) + "]\nTargets=1\nMaxTransfer=65536\n[" + section +
               "]\nVendor=EMUDRV\nProduct=VIRTUAL RW\nImage=disc" + std::to_string(loads++) + ".img\n" + body;
    }
    // Track sections may be written "[Track1]": they become the drive's own.
    void open(const std::string& target)
    {
        ASSERT_TRUE(bus.load(scenario(target)));
        orbx::IProperties* properties = ORBX_CreateProperties();
        properties->SetFloat("Device", std::bit_cast<std::uint32_t>(999.0f));
        DriverContext* context = OpenDriver(&kMmcWriterDriver, static_cast<std::uint16_t>(adapter), 0, manager,
                                            properties);
        properties->Release();
        ASSERT_NE(context, nullptr);
        void* devices = nullptr;
        ASSERT_TRUE(manager->QueryInterface(orbx::iid::StatusDeviceManager, &devices));
        auto* relay = static_cast<orbx::IStatusDeviceManager*>(devices);
        drive = orbx::CreateDriveObject(manager, relay, &kMmcWriterDriver, context, nullptr, "");
        relay->Release();
        ASSERT_NE(drive, nullptr);
        bus.clearLog(adapter, 0);
        messages.clear();
    }
    // Another medium in the same drive, as a swap of the disc.
    void swap(const std::string& target)
    {
        ASSERT_TRUE(bus.load(scenario(target)));
        bus.clearLog(adapter, 0);
    }
    orbx::Ref<orbx::ICDR> create(std::uint32_t flags = 0)
    {
        std::int32_t error = -1;
        auto disc = orbx::Ref<orbx::ICDR>::adopt(drive->CreateDisc(flags, &error));
        EXPECT_EQ(error, 0);
        return disc;
    }
    // The opcodes the drive was sent since the log was last cleared.
    std::vector<int> opcodes()
    {
        std::vector<int> all;
        for (int i = 0; i < bus.logCount(adapter, 0); ++i)
            all.push_back(bus.logEntry(i, adapter, 0).opcode);
        return all;
    }

    int adapter = 0;
    int loads = 0;
    orbx::ICDWriter* drive = nullptr;
};

} // namespace disctest
