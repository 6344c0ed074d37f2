#pragma once
// A disc object on one virtual writer drive, made through the drive object as hosts make it,
// with every message the library sends kept with its two leading values and the integer
// parameters the tests look at.
#include "DiscTestSupport.h"
#include "DriveObjectSupport.h"
#include "tests/support/UncountedFeedback.h"

#include "orbx/IProperties.h"
#include "orbx/ICDR.h"
#include "orbx/ICDReader_Internal.h"
#include "orbx/ICDWriter.h"
#include "tests/device/MmcDriveFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace disctest {

// Every message with its two leading values and the integer parameters the tests look at.
class Messages final : public orbxtest::UncountedFeedback {
public:
    struct Message {
        std::int32_t c1, c2, id;
        std::int32_t sessions = -1, track = -1, session = -1;
    };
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
        drive = openWriterDrive(manager, kMmcWriterDriver);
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
