#include "FileOpsTestSupport.h"

#include "tavu/CError.h"
#include "tavu/CException.h"
#include "tavu/CFileError.h"
#include "tavu/ISystem.h"
#include "tavu/win32/win32Error.h"

#include <gtest/gtest.h>

#include <regex>

using namespace tavu;
using namespace fileops;

namespace {

// The system object answers these through the same code as the classes behind it; one pass
// through its slots shows that they are wired.
TEST(SystemFileOpsTest, SystemObjectNamesFoldersAndTemporaryFiles)
{
    ISystem& system = *getSystem();
    EXPECT_EQ(wide(system.makeValidFileName(String("a<b>c"), String("_"))), L"a_b_c");
    EXPECT_EQ(wide(system.makeValidFileName(String("a<b>c"), String())), L"a%3Cb%3Ec");
    EXPECT_EQ(wide(system.makeValidPath(String("C:/x:y"), String("_"), true)), L"C:/x_y");
    P<IURI> rebased = system.rebaseURI(*uri(L"file:///C:/src/a/b.txt"), *uri(L"file:///C:/src/"), *uri(L"file:///D:/dst/"));
    ASSERT_TRUE(rebased);
    EXPECT_EQ(wide(rebased->toString()), L"file:///D:/dst/a/b.txt");

    P<IURI> temp = system.createTempFile(String("tmp_"), String(".tmp"));
    EXPECT_TRUE(std::regex_match(wide(temp->getName()), std::wregex(L"^tmp_[0-9A-F]{8}\\.tmp$")));
    const std::wstring path = wide(system.toWindowsPath(*temp, false));
    EXPECT_TRUE(isFile(path));
    EXPECT_EQ(path.rfind(wide(system.toWindowsPath(*system.getTempFolder(), false)), 0), 0u);
    system.deleteTempFiles();
    EXPECT_FALSE(isFile(path));

    P<IURI> folder = system.createTempFolder(String("dir_"), String(""));
    EXPECT_TRUE(isFolder(wide(system.toWindowsPath(*folder, false))));
    RemoveDirectoryW(wide(system.toWindowsPath(*folder, false)).c_str());
    EXPECT_TRUE(system.getCurrentFolder()->isFolder());
    EXPECT_TRUE(system.getWindowsFolder()->isFolder());
    P<IURI> shellDocuments = system.getSpecialShellFolder(0);
    ASSERT_TRUE(shellDocuments);
    EXPECT_TRUE(shellDocuments->isScheme(String("shellid")));
}

} // namespace

namespace {

class SystemFileMovesTest : public fileops::ScratchFolder {
protected:
    ISystem& system = *getSystem();
};

TEST_F(SystemFileMovesTest, SystemObjectMovesCopiesDeletesAndCreates)
{
    writeFile(path(L"a.txt"), "hello");
    P<RecordingListener> l = listener();
    system.moveFile(*uri(fileURI(L"a.txt")), *uri(fileURI(L"b.txt")), false, l.get());
    ASSERT_EQ(l->calls.size(), 2u);
    EXPECT_EQ(l->calls[0], (std::pair<std::uint64_t, std::uint64_t>(0, 5)));
    EXPECT_EQ(l->calls[1], (std::pair<std::uint64_t, std::uint64_t>(5, 5)));

    writeFile(path(L"c.txt"), "other");
    try {
        system.copyFile(*uri(fileURI(L"b.txt")), *uri(fileURI(L"c.txt")), false);
        ADD_FAILURE() << "copied over an existing file";
    } catch (const CFileError& e) {
        EXPECT_NE(wide(e.getMessage()).find(wide(win32::getWin32ErrorText(ERROR_FILE_EXISTS))), std::wstring::npos);
    }
    EXPECT_EQ(readFile(path(L"c.txt")), "other");

    SetFileAttributesW(path(L"c.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_TRUE(system.deleteFile(*uri(fileURI(L"c.txt"))));
    EXPECT_FALSE(system.deleteFile(*uri(L"")));

    system.createFolderPath(*uri(fileURI(L"x/y/z/")), false);
    EXPECT_TRUE(isFolder(path(L"x\\y\\z")));
    EXPECT_THROW(system.createFolderPath(*uri(fileURI(L"x/y/z/")), true), CError);
    EXPECT_TRUE(system.createFolder(*uri(fileURI(L"x/y/z/")), false));
    EXPECT_TRUE(system.deleteFolderTree(*uri(fileURI(L"x/"))));

    // A local copy of a source that some file system serves: "FILE" is not the plain scheme.
    P<IURI> copied = system.makeLocalCopy(*uri(fileURI(L"local/")), *uri(L"FILE" + fileURI(L"b.txt").substr(4)), nullptr);
    ASSERT_TRUE(copied);
    EXPECT_EQ(readFile(wide(system.toWindowsPath(*copied, false))), "hello");
    P<IURI> same = system.makeLocalCopy(*uri(fileURI(L"local/")), *uri(fileURI(L"nowhere.txt")), nullptr);
    EXPECT_EQ(wide(same->toString()), fileURI(L"nowhere.txt"));
}

// The parent of a root is the root itself; the walk up must end there and make nothing, not
// recurse for ever.
TEST_F(SystemFileMovesTest, CreateFolderPathBelowNoExistingAncestorMakesNothing)
{
    wchar_t missing = 0;
    const DWORD drives = GetLogicalDrives();
    for (wchar_t letter = L'Q'; letter <= L'Y' && !missing; ++letter)
        if (!(drives & (1u << (letter - L'A')))) missing = letter;
    ASSERT_NE(missing, 0) << "no free drive letter";

    wchar_t previous[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, previous);
    ASSERT_TRUE(SetCurrentDirectoryW(root_.c_str()));
    const std::wstring folders[] = {
        std::wstring(L"file:///") + missing + L":/a/b/",
        L"file:///a/b/",
        L"/a/b/",
    };
    // Nothing may be made, whether the creation gives up quietly (a missing drive) or refuses a
    // path without a drive, which Windows would read against the current one.
    for (const std::wstring& folder : folders) {
        try {
            system.createFolderPath(*uri(folder), false);
        } catch (const tavu::CException&) {
        }
        EXPECT_TRUE(listFolder(root_).empty()) << testing::PrintToString(folder);
    }
    SetCurrentDirectoryW(previous);
}

} // namespace
