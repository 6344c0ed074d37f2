#include "FileOpsTestSupport.h"

#include "tavu/CError.h"
#include "tavu/CFileError.h"
#include "tavu/CInvalidArgError.h"
#include "tavu/CMethodNotImplementedError.h"
#include "tavu/win32/CFileOperations.h"
#include "tavu/win32/CPathes.h"
#include "tavu/win32/versionTests.h"
#include "tavu/win32/win32Error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

using namespace tavu;
using namespace fileops;

namespace {

class FileOperationsTest : public ScratchFolder {
protected:
    win32::CFileOperations ops{P<IPathes>::adopt(new win32::CPathes())};
    std::int32_t cancel = 0;

    std::wstring message(const CException& e) { return wide(e.getMessage()); }
    std::wstring errorText(DWORD code) { return wide(win32::getWin32ErrorText(code)); }
};

TEST_F(FileOperationsTest, CopyMakesAnExactCopyAndRefusesAnExistingTargetWithoutOverwrite)
{
    const std::string data = pattern(300000);
    writeFile(path(L"src.bin"), data);
    EXPECT_TRUE(ops.copyFile(*uri(fileURI(L"src.bin")), *uri(fileURI(L"dst.bin")), false, nullptr, &cancel));
    EXPECT_EQ(readFile(path(L"dst.bin")), data);

    writeFile(path(L"old.txt"), "keep me");
    for (bool withListener : {false, true}) {
        P<RecordingListener> l = listener();
        try {
            ops.copyFile(*uri(fileURI(L"src.bin")), *uri(fileURI(L"old.txt")), false, withListener ? l.get() : nullptr,
                         &cancel);
            ADD_FAILURE() << "copied over an existing file";
        } catch (const CFileError& e) {
            EXPECT_NE(message(e).find(errorText(ERROR_FILE_EXISTS)), std::wstring::npos) << message(e);
            EXPECT_EQ(message(e).find(L"Error copying file '" + fileURI(L"src.bin") + L"' to '"), 0u) << message(e);
        }
        EXPECT_EQ(readFile(path(L"old.txt")), "keep me");
    }
    EXPECT_TRUE(ops.copyFile(*uri(fileURI(L"src.bin")), *uri(fileURI(L"old.txt")), true, nullptr, &cancel));
    EXPECT_EQ(readFile(path(L"old.txt")), data);
}

TEST_F(FileOperationsTest, ListenerSeesTheBytesAndCanStopTheCopyWithoutAnError)
{
    const std::string data = pattern(3 * 1024 * 1024);
    writeFile(path(L"src.bin"), data);

    P<RecordingListener> goOn = listener();
    EXPECT_TRUE(ops.copyFile(*uri(fileURI(L"src.bin")), *uri(fileURI(L"all.bin")), false, goOn.get(), &cancel));
    EXPECT_EQ(readFile(path(L"all.bin")), data);
    ASSERT_FALSE(goOn->calls.empty());
    EXPECT_EQ(goOn->calls.back().first, data.size());
    EXPECT_EQ(goOn->calls.back().second, data.size());

    P<RecordingListener> stop = listener([](std::uint64_t, std::uint64_t) { return false; });
    EXPECT_FALSE(ops.copyFile(*uri(fileURI(L"src.bin")), *uri(fileURI(L"stopped.bin")), false, stop.get(), &cancel));
    EXPECT_EQ(stop->calls.size(), 1u);
    EXPECT_EQ(readFile(path(L"src.bin")), data);

    P<RecordingListener> throws = listener([](std::uint64_t, std::uint64_t) -> bool { throw std::runtime_error("x"); });
    EXPECT_THROW(ops.copyFile(*uri(fileURI(L"src.bin")), *uri(fileURI(L"thrown.bin")), false, throws.get(), &cancel),
                 std::runtime_error);
    EXPECT_EQ(readFile(path(L"src.bin")), data);

    cancel = 1;
    EXPECT_FALSE(ops.copyFile(*uri(fileURI(L"src.bin")), *uri(fileURI(L"cancelled.bin")), false, goOn.get(), &cancel));
    cancel = 0;

    for (const wchar_t* name : {L"stopped.bin", L"thrown.bin", L"cancelled.bin"}) EXPECT_FALSE(isFile(path(name)));
}

// Overwriting with a listener: a copy stopped half-way must not cost the file it was to replace.
TEST_F(FileOperationsTest, StoppedOverwriteKeepsTheOldTarget)
{
    const std::string data = pattern(3 * 1024 * 1024 + 17);
    writeFile(path(L"src.bin"), data);
    writeFile(path(L"target.bin"), "the old target");
    P<RecordingListener> halfWay = listener([](std::uint64_t done, std::uint64_t) { return done < 1024 * 1024; });
    EXPECT_FALSE(ops.copyFile(*uri(fileURI(L"src.bin")), *uri(fileURI(L"target.bin")), true, halfWay.get(), &cancel));
    EXPECT_EQ(readFile(path(L"target.bin")), "the old target");
    EXPECT_EQ(listFolder(root_).size(), 2u) << "a partial file was left behind";

    P<RecordingListener> goOn = listener();
    EXPECT_TRUE(ops.copyFile(*uri(fileURI(L"src.bin")), *uri(fileURI(L"target.bin")), true, goOn.get(), &cancel));
    EXPECT_EQ(readFile(path(L"target.bin")), data);
    EXPECT_EQ(goOn->calls.front().first, 0u);
    EXPECT_EQ(listFolder(root_).size(), 2u);
}

TEST_F(FileOperationsTest, CopyRefusesFoldersEmptyURIsAndOtherSchemes)
{
    writeFile(path(L"a.txt"), "a");
    EXPECT_THROW(ops.copyFile(*uri(fileURI(L"a.txt") + L"/"), *uri(fileURI(L"b.txt")), false, nullptr, &cancel),
                 CInvalidArgError);
    EXPECT_THROW(ops.copyFile(*uri(fileURI(L"a.txt")), *uri(L""), false, nullptr, &cancel), CInvalidArgError);
    try {
        ops.copyFile(*uri(L"shellid:/00ff"), *uri(fileURI(L"b.txt")), false, nullptr, &cancel);
        ADD_FAILURE() << "copied from a shell item";
    } catch (const CMethodNotImplementedError& e) {
        EXPECT_EQ(wide(e.getMethodName()), L"CFileSystem::copyFile");
    }
}

TEST_F(FileOperationsTest, DeletingFilesClearsReadOnlyAndKeepsItWhenTheDeleteFails)
{
    writeFile(path(L"ro.txt"), "x");
    SetFileAttributesW(path(L"ro.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_TRUE(ops.deleteFile(*uri(fileURI(L"ro.txt")), false));
    EXPECT_FALSE(isFile(path(L"ro.txt")));

    EXPECT_FALSE(ops.deleteFile(*uri(fileURI(L"ro.txt")), false));
    EXPECT_FALSE(ops.deleteFile(*uri(L"shellid:/00ff"), false));
    EXPECT_FALSE(ops.deleteFile(*uri(L""), false));

    writeFile(path(L"busy.txt"), "x");
    SetFileAttributesW(path(L"busy.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    HANDLE open = CreateFileW(path(L"busy.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(open, INVALID_HANDLE_VALUE);
    EXPECT_THROW(ops.deleteFile(*uri(fileURI(L"busy.txt")), false), CError);
    CloseHandle(open);
    EXPECT_TRUE(GetFileAttributesW(path(L"busy.txt").c_str()) & FILE_ATTRIBUTE_READONLY);
}

TEST_F(FileOperationsTest, FoldersAreRemovedOnlyWhenEmpty)
{
    CreateDirectoryW(path(L"full").c_str(), nullptr);
    writeFile(path(L"full\\f.txt"), "x");
    try {
        ops.deleteFolder(*uri(fileURI(L"full/")), false);
        ADD_FAILURE() << "removed a folder with a file in it";
    } catch (const CError& e) {
        EXPECT_NE(message(e).find(errorText(ERROR_DIR_NOT_EMPTY)), std::wstring::npos) << message(e);
    }
    EXPECT_EQ(readFile(path(L"full\\f.txt")), "x");
    CreateDirectoryW(path(L"empty").c_str(), nullptr);
    EXPECT_TRUE(ops.deleteFolder(*uri(fileURI(L"empty/")), false));
    EXPECT_FALSE(ops.deleteFolder(*uri(fileURI(L"empty/")), false));
}

TEST_F(FileOperationsTest, TreeDeletionRemovesTheTreeAndNothingBesideIt)
{
    for (const wchar_t* slash : {L"/", L""}) {
        CreateDirectoryW(path(L"t").c_str(), nullptr);
        CreateDirectoryW(path(L"t\\a").c_str(), nullptr);
        CreateDirectoryW(path(L"t\\a\\b").c_str(), nullptr);
        writeFile(path(L"t\\a\\b\\deep.txt"), "d");
        writeFile(path(L"t\\top.txt"), "t");
        SetFileAttributesW(path(L"t\\top.txt").c_str(), FILE_ATTRIBUTE_READONLY);
        writeFile(path(L"t.txt"), "beside");
        CreateDirectoryW(path(L"t2").c_str(), nullptr);
        EXPECT_TRUE(ops.deleteFolderTree(*uri(fileURI(L"t") + slash), false));
        EXPECT_FALSE(isFolder(path(L"t")));
        EXPECT_EQ(readFile(path(L"t.txt")), "beside");
        EXPECT_TRUE(isFolder(path(L"t2")));
    }
    EXPECT_FALSE(ops.deleteFolderTree(*uri(fileURI(L"t/")), false));
}

// A link inside the tree points at files the caller never asked to delete. Where the system
// cannot remove a link by itself (host links under Wine), the deletion must fail rather than
// reach through it.
TEST_F(FileOperationsTest, TreeDeletionRemovesLinksWithoutFollowingThem)
{
    CreateDirectoryW(path(L"outside").c_str(), nullptr);
    writeFile(path(L"outside\\precious.txt"), "precious");
    writeFile(path(L"outside.txt"), "precious file");
    CreateDirectoryW(path(L"tree").c_str(), nullptr);
    CreateDirectoryW(path(L"tree\\sub").c_str(), nullptr);
    writeFile(path(L"tree\\sub\\own.txt"), "own");
    const LinkKind folderLink = makeLink(path(L"tree\\sub\\link"), path(L"outside"), true);
    if (folderLink == LinkKind::none) GTEST_SKIP() << "this system makes no links";
    // Wine deletes what a host file link points to when asked to delete the link, so file
    // links are tried only where the system makes them itself.
    if (folderLink == LinkKind::system) makeLink(path(L"tree\\filelink"), path(L"outside.txt"), false);

    struct Case { const wchar_t* tree; const wchar_t* link; };
    CreateDirectoryW(path(L"links").c_str(), nullptr);
    makeLink(path(L"links\\alias"), path(L"outside"), true);
    for (const Case& c : {Case{L"tree/", L"tree\\sub\\link"}, Case{L"links/alias/", L"links\\alias"}}) {
        bool deleted = false;
        try {
            deleted = ops.deleteFolderTree(*uri(fileURI(c.tree)), false);
        } catch (const CError& e) {
            EXPECT_EQ(folderLink, LinkKind::host) << wide(e.getMessage());
        }
        EXPECT_EQ(readFile(path(L"outside\\precious.txt")), "precious") << testing::PrintToString(std::wstring(c.tree));
        EXPECT_EQ(readFile(path(L"outside.txt")), "precious file");
        if (folderLink == LinkKind::system) {
            EXPECT_TRUE(deleted);
            EXPECT_EQ(GetFileAttributesW(path(c.link).c_str()), INVALID_FILE_ATTRIBUTES);
        }
    }
    if (folderLink == LinkKind::system) {
        EXPECT_FALSE(isFolder(path(L"tree")));
    }
}

// The current folder for the length of a test.
class CurrentFolder {
public:
    explicit CurrentFolder(const std::wstring& folder)
    {
        wchar_t previous[MAX_PATH] = {};
        GetCurrentDirectoryW(MAX_PATH, previous);
        previous_ = previous;
        wchar_t now[MAX_PATH] = {};
        entered_ = SetCurrentDirectoryW(folder.c_str()) && GetCurrentDirectoryW(MAX_PATH, now) && folder == now;
    }
    ~CurrentFolder() { SetCurrentDirectoryW(previous_.c_str()); }
    bool entered() const { return entered_; }

private:
    std::wstring previous_;
    bool entered_ = false;
};

// Paths Windows would read as another item than the URI names: an empty one (the current
// drive's root once the walk adds its "\"), a relative one (the current folder), and for the
// tree and the recycle bin a root, also one that only Windows' reading makes a root ("Q:\ .").
// A drive and the current folder both on the fixture keep a deletion that goes astray inside it.
TEST_F(FileOperationsTest, DeletionsAndFolderCreationRefusePathsThatNameAnotherItem)
{
    CreateDirectoryW(path(L"drive").c_str(), nullptr);
    CreateDirectoryW(path(L"drive\\sub").c_str(), nullptr);
    writeFile(path(L"drive\\marker.txt"), "m");
    writeFile(path(L"drive\\sub\\inner.txt"), "i");
    MappedDrive drive(path(L"drive"), L"marker.txt");
    if (!drive.ok()) GTEST_SKIP() << "no drive letter can be mapped onto a folder here";
    CurrentFolder here(drive.root());
    // Elsewhere the current drive's root could be the machine's own.
    ASSERT_TRUE(here.entered());
    const std::wstring root = L"file:///" + std::wstring(1, drive.letter()) + L":/";
    auto untouched = [&] {
        return readFile(path(L"drive\\marker.txt")) == "m" && readFile(path(L"drive\\sub\\inner.txt")) == "i";
    };

    struct Case {
        std::wstring uri;
        bool rootOnly;  // a root: only a tree or the shell would take what lies below it
    };
    const Case cases[] = {
        {L"file:///", false}, {L"file:", false}, {L"/", false}, {L"sub/", false},
        {root, true}, {root + L"%20.", true}, {L"file://server/share/", true},
    };
    for (const Case& c : cases) {
        const std::string label = testing::PrintToString(c.uri);
        bool deleted = true;
        EXPECT_NO_THROW(deleted = ops.deleteFolderTree(*uri(c.uri), false)) << label;
        EXPECT_FALSE(deleted) << label;
        if (!c.rootOnly) {
            deleted = true;
            EXPECT_NO_THROW(deleted = ops.deleteFile(*uri(c.uri), false)) << label;
            EXPECT_FALSE(deleted) << label;
            deleted = true;
            EXPECT_NO_THROW(deleted = ops.deleteFolder(*uri(c.uri), false)) << label;
            EXPECT_FALSE(deleted) << label;
        }
        EXPECT_TRUE(untouched()) << label;
    }
    for (const std::wstring& text : {root, root + L"%20."}) {
        EXPECT_THROW(ops.deleteFolderTree(*uri(text), true), CInvalidArgError) << testing::PrintToString(text);
        EXPECT_THROW(ops.deleteFile(*uri(text), true), CInvalidArgError) << testing::PrintToString(text);
    }
    EXPECT_TRUE(untouched());

    for (const std::wstring& text : {std::wstring(L"file:///"), std::wstring(L"/"), std::wstring(L"fresh/"),
                                     std::wstring(L"sub/")}) {
        try {
            ops.createFolder(*uri(text), false);
            ADD_FAILURE() << "accepted " << testing::PrintToString(text);
        } catch (const CError& e) {
            EXPECT_NE(message(e).find(errorText(ERROR_INVALID_NAME)), std::wstring::npos) << message(e);
        }
    }
    EXPECT_FALSE(isFolder(path(L"drive\\fresh")));
}

TEST_F(FileOperationsTest, CreateFolderMakesTheChainAndNamesWhatIsInTheWay)
{
    EXPECT_TRUE(ops.createFolder(*uri(fileURI(L"a/b/c/")), false));
    EXPECT_TRUE(isFolder(path(L"a\\b\\c")));
    EXPECT_TRUE(ops.createFolder(*uri(fileURI(L"a/b/c/")), false));
    EXPECT_TRUE(ops.createFolder(*uri(fileURI(L"a/x")), false));
    EXPECT_TRUE(isFolder(path(L"a\\x")));

    const std::wstring existsText = L"Error creating folder '" + fileURI(L"a/b/c/") + L"' (" + errorText(ERROR_ALREADY_EXISTS) + L").";
    try {
        ops.createFolder(*uri(fileURI(L"a/b/c/")), true);
        ADD_FAILURE() << "accepted an existing folder";
    } catch (const CError& e) {
        EXPECT_EQ(message(e), existsText);
    }

    writeFile(path(L"file.txt"), "data");
    for (bool failIfExists : {false, true}) {
        try {
            ops.createFolder(*uri(fileURI(L"file.txt/")), failIfExists);
            ADD_FAILURE() << "made a folder over a file";
        } catch (const CError& e) {
            EXPECT_EQ(message(e), L"Error creating folder '" + fileURI(L"file.txt/") + L"' - the URI specified is not a folder.");
        }
    }
    EXPECT_EQ(readFile(path(L"file.txt")), "data");

    std::wstring missingDrive;
    for (wchar_t letter = L'Y'; letter > L'D' && missingDrive.empty(); --letter)
        if (!(GetLogicalDrives() & (1u << (letter - L'A')))) missingDrive = std::wstring(1, letter);
    ASSERT_FALSE(missingDrive.empty());
    EXPECT_FALSE(ops.createFolder(*uri(L"file:///" + missingDrive + L":/"), false));
}

// The shell reads "*" and "?" as wildcards and resolves relative names against the current
// folder: either would hand it other files than the one named.
TEST_F(FileOperationsTest, RecycleBinRefusesWildcardsAndRelativePaths)
{
    writeFile(path(L"a1.txt"), "1");
    writeFile(path(L"a2.txt"), "2");
    for (const std::wstring& text : {fileURI(L"a*.txt"), fileURI(L"a%3F.txt"), std::wstring(L"a1.txt")}) {
        EXPECT_THROW(ops.deleteFile(*uri(text), true), CInvalidArgError) << testing::PrintToString(text);
        EXPECT_THROW(ops.deleteFolderTree(*uri(text), true), CInvalidArgError) << testing::PrintToString(text);
    }
    EXPECT_EQ(readFile(path(L"a1.txt")), "1");
    EXPECT_EQ(readFile(path(L"a2.txt")), "2");
}

// Off the NT family the shell gets the name in the code page, which may lack a character of
// it: left out or made "?", the name names another file or a pattern of files.
TEST_F(FileOperationsTest, RecycleBinRefusesANameTheCodePageCannotCarry)
{
    writeFile(path(L"a\u4E2D.txt"), "named");
    for (const wchar_t* beside : {L"a.txt", L"ab.txt"}) writeFile(path(beside), "beside");
    win32::VersionProvider previous = win32::setVersionProvider([](win32::WindowsVersion& out) {
        out.platformId = 1;
        out.major = 4;
        return true;
    });
    bool threw = false;
    try {
        ops.deleteFile(*uri(fileURI(L"a%E4%B8%AD.txt")), true);
    } catch (const CInvalidArgError&) {
        threw = true;
    }
    win32::setVersionProvider(previous);
    EXPECT_TRUE(threw);
    for (const wchar_t* beside : {L"a.txt", L"ab.txt"}) EXPECT_EQ(readFile(path(beside)), "beside");
    EXPECT_EQ(readFile(path(L"a\u4E2D.txt")), "named");
}

TEST_F(FileOperationsTest, RecycleBinTakesFilesAndWholeFolders)
{
    writeFile(path(L"bin.txt"), "x");
    CreateDirectoryW(path(L"binned").c_str(), nullptr);
    writeFile(path(L"binned\\inner.txt"), "y");
    EXPECT_TRUE(ops.deleteFile(*uri(fileURI(L"bin.txt")), true));
    EXPECT_FALSE(isFile(path(L"bin.txt")));
    EXPECT_TRUE(ops.deleteFolder(*uri(fileURI(L"binned/")), true));
    EXPECT_FALSE(isFolder(path(L"binned")));
    EXPECT_FALSE(ops.deleteFile(*uri(fileURI(L"never.txt")), true));

    // Off the NT family the shell is asked in the code page.
    writeFile(path(L"ansi.txt"), "z");
    win32::VersionProvider previous = win32::setVersionProvider([](win32::WindowsVersion& out) {
        out.platformId = 1;
        out.major = 4;
        return true;
    });
    bool recycled = ops.deleteFile(*uri(fileURI(L"ansi.txt")), true);
    win32::setVersionProvider(previous);
    EXPECT_TRUE(recycled);
    EXPECT_FALSE(isFile(path(L"ansi.txt")));
}

} // namespace
