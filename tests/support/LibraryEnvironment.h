#pragma once
// The library's manager for a whole white-box test program: made before the first test,
// released and cleaned up (ORBX_Cleanup) after the last. Programs that test the project
// family's objects also make it that family's manager, as ORBX_Project_SetManager will.
// Each program registers it once, from its support file:
//     const bool gLibrary = orbxtest::registerLibraryEnvironment(orbxtest::AsProjectManager::Yes);
#include "orbx/IManager.h"
#include "orbx/OrbxExports.h"
#include "core/ProjectManager.h"

#include <gtest/gtest.h>

namespace orbxtest {

enum class AsProjectManager { No, Yes };

class LibraryEnvironment : public ::testing::Environment {
public:
    explicit LibraryEnvironment(AsProjectManager project) : project_(project) {}

    void SetUp() override
    {
        void* created = nullptr;
        ASSERT_TRUE(ORBX_CreateManager(1, &created));
        manager() = static_cast<orbx::IManager*>(created);
        if (project_ == AsProjectManager::Yes)
            orbx::ProjectManager() = manager();
    }
    void TearDown() override
    {
        if (project_ == AsProjectManager::Yes)
            orbx::ProjectManager() = nullptr;
        manager()->Release();
        manager() = nullptr;
        ORBX_Cleanup();
    }

    // The program's manager, without a reference; null outside the tests' run.
    static orbx::IManager*& manager()
    {
        static orbx::IManager* instance = nullptr;
        return instance;
    }

private:
    const AsProjectManager project_;
};

inline bool registerLibraryEnvironment(AsProjectManager project)
{
    ::testing::AddGlobalTestEnvironment(new LibraryEnvironment(project));
    return true;
}

inline orbx::IManager* libraryManager()
{
    return LibraryEnvironment::manager();
}

} // namespace orbxtest
