#pragma once
// A disc object over one virtual drive of vor_spti.dll, made by the writer drive object as a
// host gets it: the scenario's medium, every message the disc sends with its two leading
// values and parameters, the command log, and a medium put into the drive behind the
// library's back.
#include "DiscTestSupport.h"
#include "DriveObjectSupport.h"
#include "tests/support/UncountedFeedback.h"

#include "orbx/IProperties.h"
#include "orbx/ICDR.h"
#include "orbx/ICDWriter.h"
#include "tests/device/MmcDriveFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace disctest {

class DiscMessages final : public orbxtest::UncountedFeedback {
public:
    struct Message {
        std::int32_t c1, c2, id;
        std::int32_t session = -1, enable = -1;
        bool operator==(const Message& o) const
        {
            return c1 == o.c1 && c2 == o.c2 && id == o.id && session == o.session && enable == o.enable;
        }
    };
    bool OnMessage(orbx::IInterface*, std::int32_t c1, std::int32_t c2, std::int32_t id,
                   orbx::IProperties* parameters) override
    {
        Message m{c1, c2, id};
        if (parameters) {
            parameters->GetIntA("SESSION", &m.session);
            parameters->GetIntA("ENABLE", &m.enable);
        }
        all.push_back(m);
        return true;
    }

    // The messages of the given ids, in order; the others (debug traces of the drive) left out.
    std::vector<Message> only(std::initializer_list<std::int32_t> ids) const
    {
        std::vector<Message> kept;
        for (const Message& m : all)
            for (std::int32_t id : ids)
                if (m.id == id)
                    kept.push_back(m);
        return kept;
    }
    std::vector<Message> all;
};

inline std::ostream& operator<<(std::ostream& os, const DiscMessages::Message& m)
{
    return os << "{" << m.c1 << "," << m.c2 << "," << m.id << " session " << m.session << " enable " << m.enable
              << "}";
}

class VirtualDisc : public devtest::MmcDriveTest {
protected:
    void TearDown() override
    {
        if (drive) {
            EXPECT_EQ(countOf(drive), 1) << "every disc object gave its reference on the drive back";
            drive->Release();
        }
        devtest::MmcDriveTest::TearDown();
    }
    // The writer drive over one virtual target at adapter 0, target 0, given its section's
    // medium keys (and its track sections under "[T.TrackN]", T standing for the target). The
    // CD writer's driver only reads DVD and BD media: writing them takes the DVD driver.
    void open(const std::string& target, const std::string& product = "VIRTUAL RW",
              const MediaDriver& driver = kMmcWriterDriver)
    {
        ASSERT_TRUE(bus.load(scenario(target, product)));
        const std::uint8_t filters[5] = {};
        ASSERT_TRUE(manager->SetFeedback(&seen, filters));
        drive = openWriterDrive(manager, driver);
        ASSERT_NE(drive, nullptr);
        seen.all.clear();
    }
    orbx::Ref<orbx::ICDR> create(std::uint32_t flags)
    {
        std::int32_t error = -1;
        auto disc = orbx::Ref<orbx::ICDR>::adopt(drive->CreateDisc(flags, &error));
        EXPECT_EQ(error, 0);
        return disc;
    }
    // Puts another medium into the drive without telling the library, as a user swapping
    // discs does: the module's drives change under the open transport.
    void swapMedium(const std::string& target)
    {
        const std::string path = bus.folder.write("swapped.ini", scenario(target, "VIRTUAL RW"));
        using Load = int(__cdecl*)(const char*);
        auto load = reinterpret_cast<Load>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"vor_spti.dll"), "VorSpti_LoadScenario")));
        ASSERT_NE(load, nullptr);
        ASSERT_EQ(load(path.c_str()), 1);
    }

    DiscMessages seen;
    orbx::ICDWriter* drive = nullptr;

private:
    static std::string scenario(std::string target, const std::string& product)
    {
        for (std::size_t at = target.find("[T."); at != std::string::npos; at = target.find("[T.", at))
            target.replace(at, 3, "[Adapter0.Target0.");
        return "[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\nMaxTransfer=65536\n[Adapter0.Target0]\nVendor=EMUDRV\n"
               "Product=" +
               product + "\nImage=t0.img\n" + target;
    }
};

} // namespace disctest
