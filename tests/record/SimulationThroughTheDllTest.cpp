// A simulated write as a host asks for it through orbx.dll, over a virtual recorder of
// vor_spti.dll, of an ISO image that the creators' registry makes a creator for: on a medium
// with a test write every WRITE goes out under a write parameters page that sets Test Write
// and the disc stays blank; on a medium without one (DVD+R, BD-R, the media written in place)
// the writer refuses before any WRITE, with its own message, and the medium is left as it was.
#include "tests/support/HostOnVirtualDrives.h"
#include "tests/support/UncountedFeedback.h"

#include "orbx/IString.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/Ref.h"
#include "orbx/ICDR.h"
#include "orbx/IDiscImage.h"
#include "orbx/IDiscImageComponent.h"
#include "orbx/IDiscImageCreator.h"
#include "orbx/IDiscImageProject.h"
#include "orbx/IMultiDiscImageCreatorFactory.h"
#include "orbx/IProject.h"
#include "orbx/OptionKey.h"
#include "orbx/IDiscImageWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

using orbx::Ref;

constexpr std::uint32_t kBlock = 2048;
constexpr std::uint32_t kImageBlocks = 300;
constexpr std::uint32_t kOverwriteCapacity = 1024;
constexpr std::int32_t kSimulationNotPossible = -124;
constexpr std::uint8_t kWrite10 = 0x2A, kWrite12 = 0xAA, kWriteAndVerify = 0x2E;
constexpr std::uint8_t kModeSelect6 = 0x15, kModeSelect10 = 0x55;

struct Medium {
    const char* name;
    const char* lines;  // the target's medium lines
    bool inPlace;       // formatted and holding a mark, as an overwrite medium stands
    bool simulates;
};

const Medium kMedia[] = {
    {"CD-R", "Medium=CD-R\nStatus=blank\n", false, true},
    // Erasable: the test write is judged on the blank disc in the drive, not on the one the
    // writer has planned the image on, which no longer reads blank.
    {"CD-RW", "Medium=CD-RW\nStatus=blank\n", false, true},
    {"DVD-R", "Medium=DVD-R\nStatus=blank\n", false, true},
    {"DVD+R", "Medium=DVD+R\nStatus=blank\n", false, false},
    {"BD-R", "Medium=BD-R\nStatus=blank\n", false, false},
    {"DVD+RW", "Medium=DVD+RW\n", true, false},
    {"BD-RE", "Medium=BD-RE\n", true, false},
};

class SimulationThroughTheDllPair : public orbxtest::HostOnVirtualDrives {
protected:
    void SetUp() override
    {
        std::string source(std::size_t(kImageBlocks) * kBlock, '\0');
        std::uint32_t x = 777;
        for (char& c : source) {
            x = x * 1103515245u + 12345u;
            c = static_cast<char>(x >> 24);
        }
        const std::string sourcePath = scenario.file("source.iso");
        std::ofstream(sourcePath, std::ios::binary).write(source.data(), std::streamsize(source.size()));
        useTargets({target(kMedia[0], "first.img")});
        ASSERT_NO_FATAL_FAILURE(createManager(&errors));
        ASSERT_NO_FATAL_FAILURE(enumerate(1));
        void* made = nullptr;
        ASSERT_TRUE(dll.call<bool>("ORBX_Project_CreateDiscImageProject", orbx::iid::Project, &made));
        auto project = Ref<orbx::IProject>::adopt(static_cast<orbx::IProject*>(made));
        auto imageProject = orbx::queryAs<orbx::IDiscImageProject>(project.get(), orbx::iid::DiscImageProject);
        ASSERT_TRUE(imageProject);
        Ref<orbx::IDiscImageComponent>::adopt(imageProject->GetDiscImageComponent())->SetImageURL(url(sourcePath).get());
        made = nullptr;
        ASSERT_TRUE(dll.call<bool>("ORBX_Project_GetGlobalDiscImageCreatorFactory",
                                   orbx::iid::MultiDiscImageCreatorFactory, &made));
        auto registry = Ref<orbx::IMultiDiscImageCreatorFactory>::adopt(static_cast<orbx::IMultiDiscImageCreatorFactory*>(made));
        creator = Ref<orbx::IDiscImageCreator>::adopt(registry->Create(project.get(), nullptr));
        ASSERT_TRUE(creator) << "the registry's creator of the image";
    }
    void TearDown() override
    {
        creator.reset();
        HostOnVirtualDrives::TearDown();
    }

    // The target's lines for the medium on a fresh image file; an overwrite medium's file
    // holds a mark over its whole capacity.
    std::string target(const Medium& m, const std::string& image)
    {
        const std::string path = scenario.file(image);
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        std::string lines = orbxtest::kVirtualWriter + m.lines + "Image=" + path + "\n";
        if (m.inPlace) {
            file << std::string(std::size_t(kOverwriteCapacity) * kBlock, '\xA5');
            lines += "Formatted=1\nStatus=complete\nCapacity=" + std::to_string(kOverwriteCapacity) + "\n";
        }
        return lines;
    }

    // Whether the last write parameters page that a MODE SELECT sent before log entry `before`
    // set Test Write.
    bool testWriteBefore(int before) const
    {
        bool testWrite = false;
        int latest = -1;
        for (std::uint8_t op : {kModeSelect6, kModeSelect10}) {
            for (const Logged& c : commands(0, op)) {
                if (c.index >= before || c.index < latest)
                    continue;
                const std::vector<std::uint8_t> data = dataOut(0, c);
                const std::size_t header = op == kModeSelect10 ? 8 : 4;
                if (data.size() < header)
                    continue;
                const std::size_t at = op == kModeSelect10 ? header + (data[6] << 8 | data[7]) : header + data[3];
                if (data.size() > at + 2 && (data[at] & 0x3F) == 0x05) {
                    latest = c.index;
                    testWrite = (data[at + 2] & 0x10) != 0;
                }
            }
        }
        return testWrite;
    }

    std::vector<Logged> writes() const
    {
        std::vector<Logged> all;
        for (std::uint8_t op : {kWrite10, kWrite12, kWriteAndVerify})
            for (const Logged& c : commands(0, op))
                all.push_back(c);
        return all;
    }

    orbxtest::ErrorIds errors;
    Ref<orbx::IDiscImageCreator> creator;
};

TEST_F(SimulationThroughTheDllPair, OnlyAMediumWithATestWriteIsSimulatedAndNoOtherIsWritten)
{
    int row = 0;
    for (const Medium& m : kMedia) {
        SCOPED_TRACE(m.name);
        const std::string image = "sim" + std::to_string(row++) + ".img";
        const std::string path = scenario.write(image + ".ini", enumtest::scenario({target(m, image)}));
        ASSERT_TRUE(module.load(path));
        const std::vector<char> before = orbxtest::readFile(scenario.file(image));

        auto o = options({{orbx::OptionKey::Simulate, 1}, {orbx::OptionKey::WriteDisc, 0},
                          {orbx::OptionKey::EjectAfterWrite, 0}});
        auto disc = this->disc(0);
        ASSERT_TRUE(disc);
        auto w = writer(creator.get(), o.get(), disc.get());
        ASSERT_TRUE(w);
        errors.ids.clear();
        const bool simulated = w->Simulate();
        const std::int32_t lastError = dll.call<std::int32_t>("ORBX_GetLastError");
        w.reset();

        EXPECT_EQ(orbxtest::readFile(scenario.file(image)), before) << "the medium is as it was";
        const std::vector<Logged> sent = writes();
        if (m.simulates) {
            EXPECT_TRUE(simulated);
            EXPECT_FALSE(sent.empty()) << "a simulation goes through the motions";
            for (const Logged& c : sent)
                EXPECT_TRUE(testWriteBefore(c.index)) << "WRITE at log entry " << c.index << " without Test Write";
            auto after = this->disc(0);
            ASSERT_TRUE(after);
            EXPECT_TRUE(after->IsBlank());
        } else {
            EXPECT_FALSE(simulated);
            EXPECT_EQ(lastError, kSimulationNotPossible);
            EXPECT_NE(std::find(errors.ids.begin(), errors.ids.end(), kSimulationNotPossible), errors.ids.end());
            EXPECT_TRUE(sent.empty()) << sent.size() << " WRITE commands reached the drive";
        }
    }
}

} // namespace
