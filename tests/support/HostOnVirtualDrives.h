#pragma once
// A host's session with orbx.dll over vor_spti.dll's virtual drives: the scenario of the
// targets, the library loaded as a host loads it, its manager with the test's feedback as the
// project family's manager, the drives enumerated, and the steps a host takes to write: a disc
// of a target, options and the library's writer. The module's command log per target.
#include "tests/core/EnumerationFixture.h"
#include "tests/core/OrbxDll.h"

#include "orbx/IFeedback.h"
#include "orbx/IManager.h"
#include "orbx/IString.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/Ref.h"
#include "orbx/ICDR.h"
#include "orbx/ICDReader.h"
#include "orbx/ICDReader_Internal.h"
#include "orbx/IURLSerializer.h"
#include "orbx/IDiscImageCreator.h"
#include "platform/vor_spti/VorSptiTestApi.h"
#include "orbx/IOptions.h"
#include "orbx/OptionKey.h"
#include "orbx/IDiscImageWriter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace orbxtest {

// The Windows form of a Linux path, through Wine's drive Z:.
inline std::string windowsPath(const std::string& linuxPath)
{
    std::string p = "Z:" + linuxPath;
    for (char& c : p)
        if (c == '/')
            c = '\\';
    return p;
}

// The bytes of a file (a virtual drive's backing file, a written image); empty when unreadable.
inline std::vector<char> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// The leading lines of a virtual writer drive's target; the medium and image lines follow.
inline const std::string kVirtualWriter = "Vendor=EMUDRV\nProduct=VIRTUAL RW\nRevision=1.00\nMaxTransfer=65536\n";

class HostOnVirtualDrives : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (manager) {
            manager->SetFeedback(nullptr, nullptr);
            manager->Release();
        }
    }

    // The scenario of the targets (adapter 0, targets 0 up) for the module's first load.
    void useTargets(const std::vector<std::string>& targets) { scenario.use(enumtest::scenario(targets)); }
    // The library's manager, its feedback and the project family's manager set.
    void createManager(orbx::IFeedback* feedback)
    {
        ASSERT_TRUE(dll.loaded());
        void* made = nullptr;
        ASSERT_TRUE(dll.call<bool>("ORBX_CreateManager", std::int32_t(1), &made));
        manager = static_cast<orbx::IManager*>(made);
        manager->SetFeedback(feedback, nullptr);
        ASSERT_TRUE(dll.call<bool>("ORBX_Project_SetManager", static_cast<void*>(manager)));
    }
    // The drives of the scenario, which loads the module.
    void enumerate(std::size_t drives)
    {
        std::uint32_t elapsed = 0;
        manager->EnumerateDevices(&elapsed, nullptr, nullptr);
        ASSERT_EQ(manager->GetDriveCount(), std::int32_t(drives));
        module = enumtest::Module{};
    }

    orbx::Ref<orbx::IString> text(const std::string& s)
    {
        return orbx::Ref<orbx::IString>::adopt(manager->CreateString(s.c_str(), -1));
    }
    orbx::Ref<orbx::IString> url(const std::string& path)
    {
        return orbx::Ref<orbx::IString>::adopt(manager->PathToFileUrl(text(path).get()));
    }

    // The library's process-wide serializer registry, which reads and saves images by URL.
    void globalSerializer(orbx::Ref<orbx::IURLSerializer>& out)
    {
        void* registry = nullptr;
        ASSERT_TRUE(dll.call<bool>("ORBX_Project_GetGlobalMultiURLSerializer", orbx::iid::URLSerializer, &registry));
        out = orbx::Ref<orbx::IURLSerializer>::adopt(static_cast<orbx::IURLSerializer*>(registry));
    }
    // The disc object of target t's drive.
    orbx::Ref<orbx::ICDR> disc(std::int32_t t)
    {
        auto drive = orbx::Ref<orbx::ICDReader_Internal>::adopt(manager->GetDrive(t));
        EXPECT_TRUE(drive);
        auto reader = orbx::queryAs<orbx::ICDReader>(drive.get(), orbx::iid::CDReader);
        std::int32_t error = -1;
        auto made = reader ? orbx::Ref<orbx::ICDR>::adopt(reader->CreateDisc(0, &error)) : orbx::Ref<orbx::ICDR>();
        EXPECT_EQ(error, 0);
        return made;
    }
    // Options of the library's own options object, made by its export.
    orbx::Ref<orbx::IOptions> options(std::initializer_list<std::pair<orbx::OptionKey, std::int32_t>> values)
    {
        void* made = nullptr;
        EXPECT_TRUE(dll.call<bool>("ORBX_Project_CreateOptions", orbx::iid::Options, &made));
        auto o = orbx::Ref<orbx::IOptions>::adopt(static_cast<orbx::IOptions*>(made));
        for (auto [key, value] : values)
            o->SetValue(orbx::keyNumber(key), value);
        return o;
    }
    // The library's writer of the creator's image with the options, onto target when given; the
    // image already created.
    orbx::Ref<orbx::IDiscImageWriter> writer(orbx::IDiscImageCreator* creator, orbx::IOptions* o, orbx::ICDR* target)
    {
        void* made = nullptr;
        EXPECT_TRUE(dll.call<bool>("ORBX_Project_CreateSessionedDiscImageWriter", orbx::iid::DiscImageWriter, &made));
        auto w = orbx::Ref<orbx::IDiscImageWriter>::adopt(static_cast<orbx::IDiscImageWriter*>(made));
        if (!w)
            return w;
        EXPECT_TRUE(w->SetCreator(creator));
        if (target) {
            EXPECT_TRUE(w->SetTarget(target, 0));
        }
        w->SetOptions(o);
        EXPECT_TRUE(w->CreateImage());
        return w;
    }
    // The commands of target t's log with that operation code, in order.
    struct Logged {
        int index;
        vor_spti::LogEntry entry;
    };
    std::vector<Logged> commands(int t, std::uint8_t opcode) const
    {
        std::vector<Logged> found;
        for (int i = 0, count = module.logCount(0, t); i < count; ++i) {
            vor_spti::LogEntry entry{};
            module.get<int(__cdecl*)(int, int, int, void*)>("VorSpti_GetLogEntry")(0, t, i, &entry);
            if (entry.opcode == opcode)
                found.push_back({i, entry});
        }
        return found;
    }
    // The data the logged command of target t carried out, as far as the log kept it.
    std::vector<std::uint8_t> dataOut(int t, const Logged& command) const
    {
        std::vector<std::uint8_t> data(command.entry.dataOutKept);
        using GetDataOut = int(__cdecl*)(int, int, int, std::uint8_t*, int);
        module.get<GetDataOut>("VorSpti_GetLogDataOut")(0, t, command.index, data.data(), int(data.size()));
        return data;
    }

    enumtest::ScenarioFolder scenario;
    OrbxDll dll;
    enumtest::Module module;
    orbx::IManager* manager = nullptr;
};

} // namespace orbxtest
