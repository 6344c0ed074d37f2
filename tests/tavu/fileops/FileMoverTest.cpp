#include "FileOpsTestSupport.h"

#include "tavu/CFileError.h"
#include "tavu/CFileNotFoundError.h"
#include "tavu/CInvalidArgError.h"
#include "tavu/win32/CFileMover.h"
#include "tavu/win32/CPathes.h"
#include "tavu/win32/win32Error.h"

#include <gtest/gtest.h>

using namespace tavu;
using namespace fileops;

namespace {

class FileMoverTest : public ScratchFolder {
protected:
    win32::CFileMover mover{P<IPathes>::adopt(new win32::CPathes())};

    std::wstring moveFileError(const std::wstring& from, const std::wstring& to, bool overwrite)
    {
        try {
            mover.moveFile(*uri(fileURI(from)), *uri(fileURI(to)), overwrite, nullptr);
        } catch (const CFileError& e) {
            return wide(e.getMessage());
        }
        return L"<moved>";
    }
    std::wstring expectedError(const std::wstring& from, const std::wstring& to, DWORD code)
    {
        return L"Error moving file '" + path(from) + L"' to '" + path(to) + L"'. (Code: " + std::to_wstring(code) + L", " +
               wide(win32::getWin32ErrorText(code)) + L")";
    }
};

TEST_F(FileMoverTest, FileMovesAreReportedBeforeAndAfter)
{
    writeFile(path(L"a.txt"), "hello");
    P<RecordingListener> l = listener([](std::uint64_t, std::uint64_t) { return false; });
    mover.moveFile(*uri(fileURI(L"a.txt")), *uri(fileURI(L"b.txt")), false, l.get());
    EXPECT_FALSE(isFile(path(L"a.txt")));
    EXPECT_EQ(readFile(path(L"b.txt")), "hello");
    ASSERT_EQ(l->calls.size(), 2u);
    EXPECT_EQ(l->calls[0], (std::pair<std::uint64_t, std::uint64_t>(0, 5)));
    EXPECT_EQ(l->calls[1], (std::pair<std::uint64_t, std::uint64_t>(5, 5)));

    P<RecordingListener> none = listener();
    EXPECT_THROW(mover.moveFile(*uri(fileURI(L"gone.txt")), *uri(fileURI(L"c.txt")), false, none.get()), CFileNotFoundError);
    EXPECT_TRUE(none->calls.empty());
}

TEST_F(FileMoverTest, ExistingTargetsAreRefusedOrReplacedInPlace)
{
    writeFile(path(L"new.txt"), "new");
    writeFile(path(L"old.txt"), "old");
    std::wstring text = moveFileError(L"new.txt", L"old.txt", false);
    EXPECT_TRUE(text == expectedError(L"new.txt", L"old.txt", ERROR_ALREADY_EXISTS) ||
                text == expectedError(L"new.txt", L"old.txt", ERROR_FILE_EXISTS))
        << testing::PrintToString(text);
    EXPECT_EQ(readFile(path(L"old.txt")), "old");
    EXPECT_EQ(readFile(path(L"new.txt")), "new");

    SetFileAttributesW(path(L"old.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(moveFileError(L"new.txt", L"old.txt", true), L"<moved>");
    EXPECT_EQ(readFile(path(L"old.txt")), "new");
    EXPECT_FALSE(isFile(path(L"new.txt")));
}

// The old way deleted the target first and then tried again: a failing second try lost it.
TEST_F(FileMoverTest, AFailedOverwriteKeepsBothFiles)
{
    writeFile(path(L"src.txt"), "source");
    writeFile(path(L"dst.txt"), "target");
    HANDLE locked = CreateFileW(path(L"src.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(locked, INVALID_HANDLE_VALUE);
    std::wstring text = moveFileError(L"src.txt", L"dst.txt", true);
    CloseHandle(locked);
    EXPECT_NE(text, L"<moved>");
    EXPECT_EQ(text.find(L"Error moving file '" + path(L"src.txt") + L"' to '" + path(L"dst.txt") + L"'. (Code: "), 0u) << text;
    EXPECT_EQ(readFile(path(L"dst.txt")), "target");
    EXPECT_EQ(readFile(path(L"src.txt")), "source");

    CreateDirectoryW(path(L"folder").c_str(), nullptr);
    writeFile(path(L"folder\\inside.txt"), "inside");
    EXPECT_EQ(moveFileError(L"src.txt", L"folder", true), expectedError(L"src.txt", L"folder", ERROR_ACCESS_DENIED));
    EXPECT_EQ(readFile(path(L"folder\\inside.txt")), "inside");
    EXPECT_EQ(readFile(path(L"src.txt")), "source");
}

TEST_F(FileMoverTest, FoldersRenameAndReplaceAnOldFolder)
{
    CreateDirectoryW(path(L"a").c_str(), nullptr);
    writeFile(path(L"a\\x.txt"), "x");
    mover.moveFolder(*uri(fileURI(L"a/")), *uri(fileURI(L"b/")), false);
    EXPECT_EQ(readFile(path(L"b\\x.txt")), "x");
    EXPECT_FALSE(isFolder(path(L"a")));

    CreateDirectoryW(path(L"c").c_str(), nullptr);
    writeFile(path(L"c\\old.txt"), "old");
    try {
        mover.moveFolder(*uri(fileURI(L"b/")), *uri(fileURI(L"c/")), false);
        ADD_FAILURE() << "moved onto an existing folder";
    } catch (const CFileError& e) {
        EXPECT_EQ(wide(e.getMessage()), L"Error moving folder '" + fileURI(L"b/") + L"' to '" + fileURI(L"c/") + L"'.");
    }
    EXPECT_EQ(readFile(path(L"c\\old.txt")), "old");

    mover.moveFolder(*uri(fileURI(L"b/")), *uri(fileURI(L"c/")), true);
    EXPECT_EQ(readFile(path(L"c\\x.txt")), "x");
    EXPECT_FALSE(isFile(path(L"c\\old.txt")));
    EXPECT_EQ(listFolder(root_), std::vector<std::wstring>{L"c"});
}

// Setting the old target aside must be undone when the real move fails.
TEST_F(FileMoverTest, AFailedFolderOverwriteRestoresTheOldFolder)
{
    CreateDirectoryW(path(L"old").c_str(), nullptr);
    writeFile(path(L"old\\keep.txt"), "keep");
    EXPECT_THROW(mover.moveFolder(*uri(fileURI(L"missing/")), *uri(fileURI(L"old/")), true), CFileError);
    EXPECT_EQ(readFile(path(L"old\\keep.txt")), "keep");
    EXPECT_EQ(listFolder(root_), std::vector<std::wstring>{L"old"});

    // A source held open without delete sharing cannot be renamed.
    CreateDirectoryW(path(L"held").c_str(), nullptr);
    HANDLE held = CreateFileW(path(L"held").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_THROW(mover.moveFolder(*uri(fileURI(L"held/")), *uri(fileURI(L"old/")), true), CFileError);
    CloseHandle(held);
    EXPECT_EQ(readFile(path(L"old\\keep.txt")), "keep");
    EXPECT_EQ(listFolder(root_), (std::vector<std::wstring>{L"held", L"old"}));
}

TEST_F(FileMoverTest, FoldersNeverMoveOntoOrIntoThemselves)
{
    CreateDirectoryW(path(L"p").c_str(), nullptr);
    CreateDirectoryW(path(L"p\\q").c_str(), nullptr);
    writeFile(path(L"p\\q\\data.txt"), "data");
    struct Case { const wchar_t* from; const wchar_t* to; };
    for (const Case& c : {Case{L"p/", L"p/"}, Case{L"p/", L"P/q/"}, Case{L"p/q/", L"p/"}, Case{L"p/q/", L"p"}}) {
        EXPECT_THROW(mover.moveFolder(*uri(fileURI(c.from)), *uri(fileURI(c.to)), true), CInvalidArgError)
            << testing::PrintToString(std::wstring(c.from)) << " -> " << testing::PrintToString(std::wstring(c.to));
        EXPECT_EQ(readFile(path(L"p\\q\\data.txt")), "data");
    }
    EXPECT_FALSE(win32::CFileMover::overlaps(L"C:\\ab", L"C:\\a"));
    EXPECT_TRUE(win32::CFileMover::overlaps(L"C:\\", L"C:\\a"));
}

} // namespace
