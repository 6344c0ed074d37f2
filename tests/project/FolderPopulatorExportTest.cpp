// The folder populator as a host makes it through orbx.dll: folders that are not there, and
// a host folder that CMake made on Linux with a link back up the tree (CMakeLists.txt).
#include "HostTree.h"
#include "PopulatorRecorder.h"

#include "tests/core/OrbxDll.h"

#include "orbx/IManager.h"
#include "orbx/IString.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/IDataComponent.h"
#include "orbx/IDataComponentFolder.h"
#include "orbx/IDataProject.h"
#include "orbx/IFolderPopulator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cwchar>
#include <vector>
#include <string>

namespace {

using orbx::Ref;
using projecttest::Recorder;

// Makes everything through the DLL's exported functions: first the manager, which is handed to the
// project functions, then the populator. Each function writes its object to made, and adopt takes
// over the reference that comes with it.
class FolderPopulatorExport : public ::testing::Test {
protected:
    // A failed ASSERT ends SetUp, and the test body is then not run, so the tests can use the
    // manager and the populator without checking them.
    void SetUp() override
    {
        ASSERT_TRUE(dll.loaded());
        void* made = nullptr;
        ASSERT_TRUE(dll.call<bool>("ORBX_CreateManager", std::int32_t(1), &made));
        manager = Ref<orbx::IManager>::adopt(static_cast<orbx::IManager*>(made));
        ASSERT_TRUE(dll.call<bool>("ORBX_Project_SetManager", static_cast<void*>(manager.get())));
        ASSERT_TRUE(dll.call<bool>("ORBX_Project_CreateFolderPopulator", static_cast<void*>(nullptr),
                                   std::int32_t(orbx::iid::FolderPopulator), &made));
        populator = Ref<orbx::IFolderPopulator>::adopt(static_cast<orbx::IFolderPopulator*>(made));
    }

    // Returns the root of a new, empty project, or an empty Ref when the project cannot be made.
    // The references to the project and its data component are given up on return, so the caller
    // keeps the root alone.
    Ref<orbx::IDataComponentFolder> newRoot()
    {
        void* p = nullptr;
        if (!dll.call<bool>("ORBX_Project_CreateDataProject", std::int32_t(orbx::iid::DataProject), &p))
            return {};
        auto project = Ref<orbx::IDataProject>::adopt(static_cast<orbx::IDataProject*>(p));
        auto data = Ref<orbx::IDataComponent>::adopt(project->GetDataComponent());
        return Ref<orbx::IDataComponentFolder>::adopt(data->GetRootFolder());
    }

    Ref<orbx::IString> url(const std::wstring& path)
    {
        auto wide = Ref<orbx::IString>::adopt(manager->CreateStringW(path.c_str(), -1));
        return Ref<orbx::IString>::adopt(manager->PathToFileUrl(wide.get()));
    }

    // Declared first and so destroyed last: the final Release of the manager and the populator
    // runs code from the DLL, which must still be loaded then.
    orbxtest::OrbxDll dll;
    Ref<orbx::IManager> manager;
    Ref<orbx::IFolderPopulator> populator;
};

// A mistyped or vanished folder must reach the host as a failure, not as an empty image; a
// folder that is there but holds nothing that matches is an empty tree.
TEST_F(FolderPopulatorExport, OnlyAFolderThatIsThereIsPopulated)
{
    projecttest::HostTree host;
    host.folder(L"empty");
    host.file(L"f.txt", 3);
    // Three patterns whose folder cannot be opened, because it is missing, its parent is missing
    // or it is a file, and two for an existing folder in which nothing matches.
    const struct {
        const wchar_t* pattern;
        bool populated;
    } cases[] = {
        {L"no-such-folder\\*", false},
        {L"no-such-folder\\deeper\\*", false},
        {L"f.txt\\*", false},
        {L"empty\\*", true},
        {L"empty\\*.iso", true},
    };
    for (const auto& c : cases) {
        // Narrows the pattern character by character, which is enough for the plain ASCII patterns
        // above.
        SCOPED_TRACE(std::string(c.pattern, c.pattern + std::wcslen(c.pattern)));
        // A new root for each case, so the check for no children cannot be touched by an earlier
        // case.
        Ref<orbx::IDataComponentFolder> root = newRoot();
        ASSERT_TRUE(root);
        Recorder recorder;
        // Clears the last error, so that the code read below was set by this call and is not left
        // from the case before.
        dll.call<void>("ORBX_SetLastError", std::int32_t(0), static_cast<void*>(nullptr));
        EXPECT_EQ(populator->PopulateFromURI(root.get(), url(host.path(c.pattern)).get(), &recorder,
                                             orbx::PopulateRecursive),
                  c.populated);
        EXPECT_TRUE(projecttest::childNames(root.get()).empty());
        if (c.populated) {
            // An empty folder still counts as a full run: it begins, enters the root and ends.
            EXPECT_EQ(recorder.log, (projecttest::Log{"begin", "enter /", "end"}));
        } else {
            EXPECT_TRUE(recorder.log.empty()) << "a URI that opens nothing calls nothing";
            EXPECT_EQ(dll.call<std::int32_t>("ORBX_GetLastError"), -19);
        }
    }
}

// Runs only when the environment names a prepared tree. Its test makes the populator itself, so
// SetUp stops at the manager.
class FolderPopulatorLoopPair : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Points into the environment, so it is not freed; the test body can rely on it being set,
        // because a skip in SetUp keeps the body from running.
        tree = std::getenv("ORBX_POPULATOR_LOOP");
        if (!tree)
            GTEST_SKIP() << "run by project.FolderPopulatorLoop, which makes the tree";
        ASSERT_TRUE(dll.loaded());
        void* made = nullptr;
        ASSERT_TRUE(dll.call<bool>("ORBX_CreateManager", std::int32_t(1), &made));
        manager = Ref<orbx::IManager>::adopt(static_cast<orbx::IManager*>(made));
        ASSERT_TRUE(dll.call<bool>("ORBX_Project_SetManager", static_cast<void*>(manager.get())));
    }

    Ref<orbx::IString> text(const std::string& s) { return Ref<orbx::IString>::adopt(manager->CreateString(s.c_str(), -1)); }

    const char* tree = nullptr;
    orbxtest::OrbxDll dll;
    Ref<orbx::IManager> manager;
};

// loop/a holds f.txt and "up", a link to loop itself: followed, every level would hold the
// tree again until the path grew too long.
TEST_F(FolderPopulatorLoopPair, ALinkBackUpIsAddedAsAnEmptyFolderAndTheWalkEnds)
{
    void* p = nullptr;
    ASSERT_TRUE(dll.call<bool>("ORBX_Project_CreateDataProject", std::int32_t(orbx::iid::DataProject), &p));
    auto project = Ref<orbx::IDataProject>::adopt(static_cast<orbx::IDataProject*>(p));
    auto data = Ref<orbx::IDataComponent>::adopt(project->GetDataComponent());
    auto root = Ref<orbx::IDataComponentFolder>::adopt(data->GetRootFolder());
    void* made = nullptr;
    ASSERT_TRUE(dll.call<bool>("ORBX_Project_CreateFolderPopulator", static_cast<void*>(nullptr),
                               std::int32_t(orbx::iid::FolderPopulator), &made));
    auto populator = Ref<orbx::IFolderPopulator>::adopt(static_cast<orbx::IFolderPopulator*>(made));

    std::string path = std::string("Z:") + tree + "/*";
    for (char& c : path)
        if (c == '/')
            c = '\\';
    auto uri = Ref<orbx::IString>::adopt(manager->PathToFileUrl(text(path).get()));
    Recorder recorder;
    // The link back up does not make the run fail; the walk just leaves it unopened and reports
    // success.
    EXPECT_TRUE(populator->PopulateFromURI(root.get(), uri.get(), &recorder, orbx::PopulateRecursive));

    EXPECT_EQ(projecttest::childNames(root.get()), (std::vector<std::string>{"a"}));
    // FindNodeExact gives a counted node, and queryAs then asks it for its folder interface, which
    // is null for a node that is no folder.
    auto a = orbx::queryAs<orbx::IDataComponentFolder>(
        Ref<orbx::IDataComponentNode>::adopt(root->FindNodeExact(text("a").get())).get(), orbx::iid::DataComponentFolder);
    ASSERT_TRUE(a);
    EXPECT_EQ(projecttest::childNames(a.get()), (std::vector<std::string>{"f.txt", "up"}));
    auto up = orbx::queryAs<orbx::IDataComponentFolder>(
        Ref<orbx::IDataComponentNode>::adopt(root->FindNodeExact(text("a/up").get())).get(),
        orbx::iid::DataComponentFolder);
    ASSERT_TRUE(up) << "the link is a folder of the tree";
    EXPECT_TRUE(projecttest::childNames(up.get()).empty());
    std::vector<std::string> entered;
    for (const std::string& line : recorder.log)
        if (line.rfind("enter ", 0) == 0)
            entered.push_back(line);
    // "up" is missing here: it was added to the tree, but its entries were never listed.
    EXPECT_EQ(entered, (std::vector<std::string>{"enter /", "enter /a"}));
    EXPECT_EQ(recorder.log.back(), "end");
    // One code each for a, a/f.txt and a/up, so the link is reported as added like the others.
    EXPECT_EQ(recorder.codes, (std::vector<std::uint32_t>(3, orbx::PopulateResultAdded)));
}

} // namespace
