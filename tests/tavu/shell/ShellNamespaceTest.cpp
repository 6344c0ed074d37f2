#include "ShellTestSupport.h"

#include "tavu/CURI.h"
#include "tavu/P.h"
#include "tavu/win32/CItemIDList.h"
#include "tavu/win32/CSystem.h"

#include <gtest/gtest.h>

#include <objbase.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <string>
#include <vector>

using namespace tavu;
using namespace tavu::win32;
using namespace shelltest;

namespace {

// Records what the list operations ask of shell memory.
class RecordingSystem : public CSystem {
public:
    void* allocateShellMemory(std::uint32_t size) override
    {
        requests.push_back(size);
        return CSystem::allocateShellMemory(size);
    }
    std::vector<std::uint32_t> requests;
};

class ShellNamespaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitialize(nullptr);
        system_ = P<RecordingSystem>::adopt(new RecordingSystem);
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        folder_ = std::wstring(temp) + L"tavu-shellns-" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(folder_.c_str(), nullptr);
        file_ = folder_ + L"\\plain.txt";
        HANDLE h = CreateFileW(file_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        CloseHandle(h);
    }
    void TearDown() override
    {
        DeleteFileW(file_.c_str());
        RemoveDirectoryW(folder_.c_str());
        system_.reset();
        CoUninitialize();
    }
    ITEMIDLIST* parsePath(const std::wstring& path)
    {
        ITEMIDLIST* list = nullptr;
        if (FAILED(SHParseDisplayName(path.c_str(), nullptr, &list, 0, nullptr))) return nullptr;
        return list;
    }

    P<RecordingSystem> system_;
    std::wstring folder_;
    std::wstring file_;
};

} // namespace

TEST_F(ShellNamespaceTest, CloneAsksForTheItemsAndThreeBytesAndEndsWithATerminator)
{
    auto bytes = rawList({20, 30});
    ITEMIDLIST* copy = system_->cloneIDList(asList(bytes));
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(system_->requests, std::vector<std::uint32_t>({53}));
    EXPECT_EQ(bytesOf(copy, 52), bytes);
    system_->freeShellMemory(copy);
}

TEST_F(ShellNamespaceTest, SplitLeavesTheCallersListAndGivesParentAndLastItem)
{
    auto one = rawList({6});
    const auto before = one;
    ITEMIDLIST* last = nullptr;
    ITEMIDLIST* parent = system_->splitIDList(asList(one), &last);
    ASSERT_TRUE(parent && last);
    EXPECT_EQ(getItemIDListSize(parent), 2u);
    EXPECT_EQ(bytesOf(last, 8), before);
    EXPECT_EQ(one, before);
    system_->freeShellMemory(parent);
    system_->freeShellMemory(last);

    auto three = rawList({4, 6, 8});
    parent = system_->splitIDList(asList(three), nullptr);
    EXPECT_EQ(bytesOf(parent, 12), rawList({4, 6}));
    system_->freeShellMemory(parent);

    auto empty = rawList({});
    parent = system_->splitIDList(asList(empty), &last);
    EXPECT_EQ(getItemIDListSize(parent), 2u);
    EXPECT_EQ(getItemIDListSize(last), 2u);
    system_->freeShellMemory(parent);
    system_->freeShellMemory(last);
}

TEST_F(ShellNamespaceTest, NullAndEmptyListsBindTheDesktop)
{
    auto empty = rawList({});
    for (const ITEMIDLIST* list : {static_cast<const ITEMIDLIST*>(nullptr), static_cast<const ITEMIDLIST*>(asList(empty))}) {
        auto* folder = static_cast<IShellFolder*>(system_->bindToFolder(list, IID_IShellFolder));
        ASSERT_NE(folder, nullptr);
        folder->Release();
    }
}

TEST_F(ShellNamespaceTest, PathsOfFilesAndFoldersAndTheirParentFolder)
{
    ITEMIDLIST* folder = parsePath(folder_);
    ITEMIDLIST* file = parsePath(file_);
    ASSERT_TRUE(folder && file);
    EXPECT_EQ(utf8(system_->getPathFromIDList(folder, false)), utf8(String(folder_.c_str()) + L"\\"));
    EXPECT_EQ(utf8(system_->getPathFromIDList(file, true)), utf8(String(file_.c_str())));
    P<IURI> uri = system_->getURIFromIDList(file, false);
    ASSERT_TRUE(uri);
    EXPECT_EQ(utf8(uri->getFileName()), "plain.txt");

    const ITEMIDLIST* last = nullptr;
    auto* parent = static_cast<IShellFolder*>(system_->bindToParentFolder(file, IID_IShellFolder, &last));
    ASSERT_NE(parent, nullptr);
    ASSERT_NE(last, nullptr);
    STRRET name{};
    ASSERT_EQ(parent->GetDisplayNameOf(last, SHGDN_INFOLDER | SHGDN_FORPARSING, &name), S_OK);
    wchar_t* text = nullptr;
    StrRetToStrW(&name, last, &text);
    EXPECT_EQ(std::wstring(text), L"plain.txt");
    CoTaskMemFree(text);
    parent->Release();
    system_->freeShellMemory(const_cast<ITEMIDLIST*>(last));

    // A file is no link: a copy with copy-if-no-link, null without.
    ITEMIDLIST* copy = system_->resolveLink(file, true);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(getItemIDListSize(copy), getItemIDListSize(file));
    system_->freeShellMemory(copy);
    EXPECT_EQ(system_->resolveLink(file, false), nullptr);
    CoTaskMemFree(folder);
    CoTaskMemFree(file);
}

TEST_F(ShellNamespaceTest, AnOrdinaryFolderIsNoRecycleBin)
{
    EXPECT_FALSE(system_->isRecycleBin(*system_->toURI(String(folder_.c_str()))));
}

TEST_F(ShellNamespaceTest, ShellMemoryComesFromTheShellAllocator)
{
    void* block = system_->allocateShellMemory(16);
    ASSERT_NE(block, nullptr);
    system_->freeShellMemory(block);
    system_->freeShellMemory(nullptr);
}
