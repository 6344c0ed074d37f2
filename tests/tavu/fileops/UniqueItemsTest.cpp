#include "FileOpsTestSupport.h"

#include "tavu/CArray.h"
#include "tavu/CError.h"
#include "tavu/win32/CPathes.h"
#include "tavu/win32/CSpecialFolders.h"
#include "tavu/win32/CUniqueItems.h"
#include "tavu/win32/shellIdURI.h"
#include "tavu/win32/win32Error.h"

#include <shlobj.h>

#include <gtest/gtest.h>

#include <regex>

using namespace tavu;
using namespace fileops;

namespace {

P<IPathes> pathes() { return P<IPathes>::adopt(new win32::CPathes()); }

std::wstring pathOf(const IURI& u) { return wide(pathes()->toWindowsPath(u, false)); }

TEST(SpecialFoldersTest, FoldersAreFolderURIsOfTheSystemsPaths)
{
    win32::CSpecialFolders folders(pathes());
    wchar_t buffer[MAX_PATH];
    GetTempPathW(MAX_PATH, buffer);
    P<IURI> temp = folders.getTempFolder();
    EXPECT_TRUE(temp->isFolder());
    EXPECT_EQ(pathOf(*temp), std::wstring(buffer));

    GetWindowsDirectoryW(buffer, MAX_PATH);
    P<IURI> windows = folders.getWindowsFolder();
    EXPECT_TRUE(windows->isFolder());
    EXPECT_EQ(pathOf(*windows), std::wstring(buffer) + L"\\");

    for (std::int32_t n : {0, 4, 42}) {
        P<IURI> documents = folders.getSpecialFolder(n);
        ASSERT_TRUE(documents) << n;
        EXPECT_TRUE(documents->isFolder());
        EXPECT_EQ(wide(documents->toString()), wide(folders.getSpecialFolder(0)->toString())) << n;
    }
    P<IURI> appData = folders.getAppDataFolder();
    ASSERT_TRUE(appData);
    EXPECT_TRUE(isFolder(pathOf(*appData)));
    P<IURI> desktop = folders.getDesktopFolder();
    ASSERT_TRUE(desktop);
    EXPECT_TRUE(desktop->isFolder());
}

TEST(SpecialFoldersTest, ShellFormsNameTheItemsOfTheShell)
{
    const unsigned char list[] = {4, 0, 0xAB, 0x01, 3, 0, 0xFF, 0, 0};
    const auto* items = reinterpret_cast<const ITEMIDLIST*>(list);
    EXPECT_EQ(wide(win32::makeShellIdURI(items, false)->toString()), L"shellid:/ab01/ff");
    EXPECT_EQ(wide(win32::makeShellIdURI(items, true)->toString()), L"shellid:/ab01/ff/");
    const unsigned char empty[] = {0, 0};
    EXPECT_EQ(wide(win32::makeShellIdURI(reinterpret_cast<const ITEMIDLIST*>(empty), true)->toString()), L"shellid:/");

    win32::CSpecialFolders folders(pathes());
    P<IURI> computer = folders.getSpecialFolderURI(CSIDL_DRIVES);
    ASSERT_TRUE(computer);
    EXPECT_TRUE(computer->isScheme(String("shellid")));
    P<IURI> documents = folders.getSpecialShellFolder(0);
    ASSERT_TRUE(documents);
    EXPECT_TRUE(documents->isScheme(String("shellid")));
    for (std::int32_t n : {4, 10, 11, 42}) {
        P<IURI> fallback = folders.getSpecialShellFolder(n);
        ASSERT_TRUE(fallback) << n;
        EXPECT_EQ(wide(fallback->toString()), wide(documents->toString())) << n;
    }
}

class UniqueItemsTest : public ScratchFolder {
protected:
    win32::CUniqueItems items{pathes()};
    std::wstring folderURI(const std::wstring& relative) { return fileURI(relative) + L"/"; }
};

TEST_F(UniqueItemsTest, CurrentFolderIsAFolderURI)
{
    wchar_t previous[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, previous);
    ASSERT_TRUE(SetCurrentDirectoryW(root_.c_str()));
    P<IURI> current = win32::CSpecialFolders(pathes()).getCurrentFolder();
    SetCurrentDirectoryW(previous);
    EXPECT_EQ(wide(current->toString()), fileURIText(root_) + L"/");
}

TEST_F(UniqueItemsTest, TemporaryFilesAreNewEmptyAndDeletedTogether)
{
    P<CArray> remembered = makeArray(__FILE__, __LINE__);
    P<IURI> first = items.createTempFile(*remembered, String("tmp_"), String(".tmp"));
    P<IURI> second = items.createTempFile(*remembered, String("tmp_"), String(".tmp"));
    const std::wregex name(L"^tmp_[0-9A-F]{8}\\.tmp$");
    for (const P<IURI>& file : {first, second}) {
        EXPECT_TRUE(std::regex_match(wide(file->getName()), name)) << testing::PrintToString(wide(file->getName()));
        EXPECT_EQ(readFile(pathOf(*file)), "");
    }
    EXPECT_NE(wide(first->toString()), wide(second->toString()));
    EXPECT_EQ(remembered->getCount(), 2);

    DeleteFileW(pathOf(*second).c_str());
    items.deleteTempFiles(*remembered);
    EXPECT_FALSE(isFile(pathOf(*first)));
    EXPECT_EQ(remembered->getCount(), 0);
}

TEST_F(UniqueItemsTest, UniqueItemsAreMadeInFoldersThatDoNotExistYet)
{
    P<IURI> file = items.createUniqueFile(*uri(folderURI(L"new/deeper")), String(""), String(""));
    EXPECT_TRUE(std::regex_match(wide(file->getName()), std::wregex(L"^[0-9A-F]{8}$")));
    EXPECT_TRUE(isFile(pathOf(*file)));
    EXPECT_EQ(pathOf(*file).rfind(path(L"new\\deeper\\"), 0), 0u);

    P<IURI> inPlain = items.createUniqueFile(*uri(fileURI(L"new/deeper")), String("p_"), String(""));
    EXPECT_EQ(pathOf(*inPlain).rfind(path(L"new\\deeper\\p_"), 0), 0u) << testing::PrintToString(pathOf(*inPlain));

    P<IURI> folder = items.createUniqueFolder(*uri(folderURI(L"other/place")), String("d_"), String(".x"));
    EXPECT_TRUE(folder->isFolder());
    EXPECT_TRUE(std::regex_match(wide(folder->getName()), std::wregex(L"^d_[0-9A-F]{8}\\.x$")))
        << testing::PrintToString(wide(folder->getName()));
    EXPECT_TRUE(isFolder(pathOf(*folder)));
}

// Giving up must read as a failure, with the reason of the last attempt.
TEST_F(UniqueItemsTest, GivingUpCarriesTheLastFailure)
{
    writeFile(path(L"plain.txt"), "not a folder");
    try {
        items.createUniqueFolder(*uri(folderURI(L"plain.txt")), String("d_"), String(""));
        ADD_FAILURE() << "made a folder below a file";
    } catch (const CError& e) {
        std::wstring text = wide(e.getMessage());
        EXPECT_EQ(text.rfind(L"Error creating unique folder name. Error creating folder '", 0), 0u) << text;
        EXPECT_EQ(text.find(wide(win32::getWin32ErrorText(ERROR_SUCCESS))), std::wstring::npos) << text;
    }
    EXPECT_EQ(readFile(path(L"plain.txt")), "not a folder");
}

} // namespace
