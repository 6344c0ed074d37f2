// A copy written as a host writes it, through orbx.dll over vor_spti.dll's virtual drives, onto
// recorders whose cache flush fails once the data are out: the write ends false with the
// writer's own error and a report of the drive's sense, and a good drive beside them takes the
// same copy.
#include "tests/support/HostOnVirtualDrives.h"
#include "tests/support/UncountedFeedback.h"

#include "orbx/IProperties.h"
#include "orbx/Ref.h"
#include "orbx/ICDR.h"
#include "orbx/IDiscImageCreator.h"
#include "orbx/IDiscImageCreatorFactory.h"
#include "orbx/ISourceDiscImageCreator.h"
#include "platform/vor_spti/VorSptiTestApi.h"
#include "orbx/IProject.h"
#include "orbx/OptionKey.h"
#include "orbx/IDiscImageWriter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace {

using orbx::Ref;

constexpr std::uint32_t kBlock = 2048;
constexpr std::uint32_t kSourceBlocks = 600;
constexpr std::int32_t kWriteFailed = -43;

// The error messages with the drive's sense they carry (-1 where none). The write's
// block-write thread and read-ahead filler post beside the caller: the record is locked.
class SenseReports final : public orbxtest::UncountedFeedback {
public:
    struct Report {
        std::int32_t id, key = -1, asc = -1, ascq = -1;
    };
    bool OnMessage(orbx::IInterface*, std::int32_t, std::int32_t, std::int32_t id, orbx::IProperties* p) override
    {
        if (id >= 0)
            return true;
        Report r{id};
        if (p) {
            p->GetIntA("SENSEKEY", &r.key);
            p->GetIntA("ASC", &r.asc);
            p->GetIntA("ASCQ", &r.ascq);
        }
        const std::lock_guard<std::mutex> hold(lock_);
        all.push_back(r);
        return true;
    }
    std::vector<Report> all;

private:
    std::mutex lock_;
};

// The source CD-ROM, then one blank recorder per case.
struct Case {
    const char* what;
    const char* medium;
    bool fault;  // SYNCHRONIZE CACHE fails with the sense, each time it is sent
    std::uint8_t key, asc, ascq;
};
constexpr Case kCases[] = {
    {"CD-R, medium error", "CD-R", true, 3, 0x0C, 0x00},
    {"DVD-R, medium error", "DVD-R", true, 3, 0x0C, 0x00},
    {"DVD-R, hardware error", "DVD-R", true, 4, 0x44, 0x00},
    {"CD-R, a good drive", "CD-R", false, 0, 0, 0},
};

class CloseFaultsThroughTheDllPair : public orbxtest::HostOnVirtualDrives {
protected:
    void SetUp() override
    {
        const std::string source = scenario.file("source.img");
        std::vector<char> blocks(std::size_t(kSourceBlocks) * kBlock);
        for (std::size_t i = 0; i < blocks.size(); ++i)
            blocks[i] = static_cast<char>(i / kBlock * 7 + i);
        std::ofstream(source, std::ios::binary).write(blocks.data(), std::streamsize(blocks.size()));
        std::vector<std::string> targets{orbxtest::kVirtualWriter + "Medium=CD-ROM\nStatus=complete\nImage=" + source +
                                         "\n"};
        for (std::size_t t = 0; t < std::size(kCases); ++t) {
            const std::string image = scenario.file("t" + std::to_string(t + 1) + ".img");
            DeleteFileA(image.c_str());
            targets.push_back(orbxtest::kVirtualWriter + "ImmediatePolls=2\nMedium=" + kCases[t].medium +
                              "\nStatus=blank\nImage=" + image + "\n");
        }
        useTargets(targets);
        ASSERT_NO_FATAL_FAILURE(createManager(&reports));
        ASSERT_NO_FATAL_FAILURE(enumerate(targets.size()));
        void* found = nullptr;
        ASSERT_TRUE(dll.call<bool>("ORBX_Project_GetGlobalDiscImageCreatorFactory",
                                   orbx::iid::MultiDiscImageCreatorFactory, &found));
        registry = Ref<orbx::IDiscImageCreatorFactory>::adopt(static_cast<orbx::IDiscImageCreatorFactory*>(found));
    }
    void TearDown() override
    {
        registry.reset();
        HostOnVirtualDrives::TearDown();
    }
    // The copy project's creator over the source disc.
    Ref<orbx::IDiscImageCreator> copyCreator(orbx::ICDR* source)
    {
        void* made = nullptr;
        EXPECT_TRUE(dll.call<bool>("ORBX_Project_CreateCopyProject", orbx::iid::Project, &made));
        auto project = Ref<orbx::IProject>::adopt(static_cast<orbx::IProject*>(made));
        auto c = Ref<orbx::IDiscImageCreator>::adopt(registry->Create(project.get(), nullptr));
        auto s = orbx::queryAs<orbx::ISourceDiscImageCreator>(c.get(), orbx::iid::SourceDiscImageCreator);
        EXPECT_TRUE(s && s->SetSource(source));
        return c;
    }
    void inject(int target, const Case& c)
    {
        vor_spti::FaultSpec f;
        f.opcode = 0x35;
        f.kind = vor_spti::FaultKind::Sense;
        f.key = c.key;
        f.asc = c.asc;
        f.ascq = c.ascq;
        f.count = 1000;
        using Inject = int(__cdecl*)(int, int, const vor_spti::FaultSpec*);
        ASSERT_EQ(module.get<Inject>("VorSpti_InjectFault")(0, target, &f), 1);
    }

    SenseReports reports;
    Ref<orbx::IDiscImageCreatorFactory> registry;
};

TEST_F(CloseFaultsThroughTheDllPair, AFailedFlushAfterTheDataFailsTheWriteWithTheDrivesSense)
{
    Ref<orbx::ICDR> source = disc(0);
    ASSERT_TRUE(source);
    for (std::size_t i = 0; i < std::size(kCases); ++i) {
        const Case& c = kCases[i];
        SCOPED_TRACE(c.what);
        const int t = int(i) + 1;
        auto creator = copyCreator(source.get());
        ASSERT_TRUE(creator);
        Ref<orbx::ICDR> target = disc(t);
        ASSERT_TRUE(target);
        ASSERT_TRUE(creator->CheckTarget(target.get()));
        auto w = writer(creator.get(),
                        options({{orbx::OptionKey::WriteDisc, 1}, {orbx::OptionKey::EjectAfterWrite, 0}}).get(),
                        target.get());
        ASSERT_TRUE(w);
        if (c.fault) {
            ASSERT_NO_FATAL_FAILURE(inject(t, c));
        }
        reports.all.clear();
        dll.call<void>("ORBX_SetLastError", std::int32_t(0), static_cast<void*>(nullptr));
        EXPECT_EQ(w->WriteDisc(), !c.fault);
        // WRITE(10) or (12), as the road of the medium has it.
        EXPECT_GT(commands(t, 0x2A).size() + commands(t, 0xAA).size(), 0u) << "the data went out";
        EXPECT_FALSE(commands(t, 0x35).empty()) << "the cache was flushed";
        if (!c.fault) {
            EXPECT_TRUE(reports.all.empty()) << "first error " << reports.all.front().id;
            continue;
        }
        EXPECT_EQ(dll.call<std::int32_t>("ORBX_GetLastError"), kWriteFailed);
        // The close (of the track or of the session) names what the drive answered.
        bool named = false;
        for (const SenseReports::Report& r : reports.all)
            named = named || ((r.id == -70 || r.id == -71) && r.key == c.key && r.asc == c.asc && r.ascq == c.ascq);
        EXPECT_TRUE(named);
    }
}

} // namespace
