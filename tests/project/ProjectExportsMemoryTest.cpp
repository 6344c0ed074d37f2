// The project family's exports when memory runs out: each allocation an export makes fails in
// turn, linked in, so that the test program's failing allocator reaches them.
#include "FailingAllocations.h"
#include "ProjectTestSupport.h"

#include "core/ProjectGlobals.h"
#include "core/ProjectManager.h"
#include "orbx/DataDiscExports.h"
#include "orbx/IDiscImageCreatorFactory.h"
#include "orbx/MessageId.h"
#include "orbx/OrbxExports.h"
#include "orbx/ProjectExports.h"
#include "orbx/WriterExports.h"

#include <gtest/gtest.h>

#include <functional>

using namespace projecttest;

namespace {

// The family's globals made for the program's manager for one test, and the program's state
// (the stored manager, no globals) put back afterwards.
class ProjectExportsMemory : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(ORBX_Project_SetManager(manager())); }
    void TearDown() override
    {
        orbx::ReleaseProjectGlobals();
        orbx::ProjectManager() = manager();
    }
};

TEST_F(ProjectExportsMemory, AnAllocationThatFailsInAnExportStaysInside)
{
    using Export = std::function<bool(void**)>;
    const std::pair<const char*, Export> exports[] = {
        {"CreateDataProject", [](void** out) { return ORBX_Project_CreateDataProject(0, out); }},
        {"CreateDataExProject", [](void** out) { return ORBX_Project_CreateDataExProject(0, out, 3); }},
        {"CreateAudioProject", [](void** out) { return ORBX_Project_CreateAudioProject(0, out); }},
        {"CreateSimpleVideoProject", [](void** out) { return ORBX_Project_CreateSimpleVideoProject(0, out); }},
        {"CreateEraseProject", [](void** out) { return ORBX_Project_CreateEraseProject(0, out); }},
        {"CreateDataProjectFactory", [](void** out) { return ORBX_Project_CreateDataProjectFactory(0, out); }},
        {"CreateOptions", [](void** out) { return ORBX_Project_CreateOptions(0, out); }},
        {"CreateBuildOptionsFilter", [](void** out) { return ORBX_Project_CreateBuildOptionsFilter(0, out); }},
        {"CreateOptionsFilterChain", [](void** out) { return ORBX_Project_CreateOptionsFilterChain(0, out); }},
        {"CreateOptionsFilterProviderAndListener",
         [](void** out) { return ORBX_Project_CreateOptionsFilterProviderAndListener(0, out); }},
        {"CreateFolderPopulator", [](void** out) { return ORBX_Project_CreateFolderPopulator(nullptr, 0, out); }},
        {"CreateNodeSourceChecker", [](void** out) { return ORBX_Project_CreateNodeSourceChecker(0, out); }},
        {"CreateSessionedDiscImageWriter",
         [](void** out) { return ORBX_Project_CreateSessionedDiscImageWriter(0, out); }},
        {"CreateISO9660Settings",
         [](void** out) { return ORBX_Project_CreateISO9660Settings(reinterpret_cast<orbx::IISO9660Settings**>(out)); }},
        {"CreateUDFSettings",
         [](void** out) { return ORBX_Project_CreateUDFSettings(reinterpret_cast<orbx::IUDFSettings**>(out)); }},
    };
    for (const auto& [name, call] : exports) {
        for (int n = 0;; ++n) {
            ASSERT_LT(n, 200) << name;
            void* out = nullptr;
            bool made = false;
            bool threw = false;
            failAllocation(n);
            try {
                made = call(&out);
            } catch (...) {
                threw = true;
            }
            const bool failed = allocationFailed();
            failAllocation(-1);
            EXPECT_FALSE(threw) << name << ": allocation " << n << " failed out of the export";
            EXPECT_EQ(made, out != nullptr) << name << " " << n;
            if (out)
                static_cast<orbx::IInterface*>(out)->Release();
            if (!failed) {
                EXPECT_TRUE(made) << name;
                break;
            }
        }
    }
}

// ORBX_Project_SetManager with each of its allocations failed in turn: when it answers true, the
// factory registry makes every kind of project (a factory left out would make its type id
// unknown for good, the project file's loader among those who ask).
TEST_F(ProjectExportsMemory, ASetManagerThatSucceedsRegisteredEveryProjectKind)
{
    const char* const types[] = {"project.datadisc", "project.audiodisc", "project.copydisc", "project.discimage",
                                 "project.dumpdiscimage", "project.simplevideo", "project.erasedisc"};
    for (int n = 0;; ++n) {
        ASSERT_LT(n, 500);
        bool set = false;
        bool threw = false;
        ORBX_SetLastError(0, nullptr);
        failAllocation(n);
        try {
            set = ORBX_Project_SetManager(manager());
        } catch (...) {
            threw = true;
        }
        const bool failed = allocationFailed();
        failAllocation(-1);
        EXPECT_FALSE(threw) << "allocation " << n;
        auto registry = adopt(ORBX_Project_GetMultiFactory());
        EXPECT_EQ(set, bool(registry)) << n;
        if (!set) {
            EXPECT_EQ(ORBX_GetLastError(), orbx::MessageId::MemoryAllocationFailed) << n;
        }
        if (set) {
            for (const char* type : types)
                EXPECT_TRUE(adopt(registry->Create(str(type).get()))) << type << ", allocation " << n;
        }
        if (!failed) {
            EXPECT_TRUE(set);
            break;
        }
    }
}

} // namespace
