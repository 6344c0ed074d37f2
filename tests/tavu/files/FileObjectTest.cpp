// File objects and folder cursors over a small tree that each test makes: what a snapshot
// shows, what the setters write through, and how a listing walks, filters and descends.
#include "FilesTestSupport.h"

#include "tavu/CError.h"
#include "tavu/CFileNotFoundError.h"
#include "tavu/win32/CFileSystemFileObject.h"
#include "tavu/win32/CFileSystemFolderCursor.h"
#include "tavu/win32/fileTime.h"

#include <algorithm>
#include <vector>

using files::ScratchFolder;
using tavu::FileObjectFlags;
using tavu::P;
using tavu::win32::CFileSystemFileObject;
using tavu::win32::CFileSystemFolderCursor;

namespace {

constexpr std::uint64_t Y2000FileTime = 125911584000000000ULL;
constexpr std::int64_t Y2000Micros = 3155673600000000LL;

void setWriteTime(const std::wstring& path, std::uint64_t value)
{
    HANDLE h = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, 7, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    FILETIME t{static_cast<DWORD>(value), static_cast<DWORD>(value >> 32)};
    SetFileTime(h, nullptr, nullptr, &t);
    CloseHandle(h);
}

std::uint64_t creationTimeOf(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data);
    return (std::uint64_t{data.ftCreationTime.dwHighDateTime} << 32) | data.ftCreationTime.dwLowDateTime;
}

// Wine on most Linux file systems takes a creation time without keeping it.
bool creationTimesStick(const ScratchFolder& dir)
{
    files::writeFile(dir / L"probe", "");
    HANDLE h = CreateFileW((dir / L"probe").c_str(), FILE_WRITE_ATTRIBUTES, 7, nullptr, OPEN_EXISTING, 0, nullptr);
    FILETIME t{static_cast<DWORD>(Y2000FileTime), static_cast<DWORD>(Y2000FileTime >> 32)};
    SetFileTime(h, &t, nullptr, nullptr);
    CloseHandle(h);
    bool kept = creationTimeOf(dir / L"probe") == Y2000FileTime;
    DeleteFileW((dir / L"probe").c_str());
    return kept;
}

// a.txt (5 bytes), b.bin (3 bytes), sub/ holding c.txt.
void makeTree(const ScratchFolder& dir)
{
    files::writeFile(dir / L"a.txt", "hello");
    files::writeFile(dir / L"b.bin", "abc");
    CreateDirectoryW((dir / L"sub").c_str(), nullptr);
    files::writeFile(dir / L"sub\\c.txt", "c");
}

P<tavu::IURI> folderURI(const ScratchFolder& dir)
{
    return files::fileURI(dir.path() + L"\\");
}

struct Entry {
    std::wstring name;
    std::wstring uri;
    bool folder;
    std::int64_t size;
};

std::vector<Entry> list(tavu::IFileObjectCursor& cursor)
{
    std::vector<Entry> entries;
    while (cursor.next())
        entries.push_back({files::wide(cursor.getName()), files::wide(cursor.getURI()->toString()), cursor.isFolder(),
                           cursor.getSize()});
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return entries;
}

TEST(FolderCursor, ListsEveryEntryWithoutTheDotFolders)
{
    ScratchFolder dir;
    makeTree(dir);
    std::wstring base = files::wide(folderURI(dir)->toString());
    CFileSystemFolderCursor cursor(*folderURI(dir), tavu::String(L""));
    std::vector<Entry> entries = list(cursor);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, L"a.txt");
    EXPECT_EQ(entries[0].uri, base + L"a.txt");
    EXPECT_EQ(entries[0].size, 5);
    EXPECT_FALSE(entries[0].folder);
    EXPECT_EQ(entries[1].name, L"b.bin");
    EXPECT_EQ(entries[2].name, L"sub");
    EXPECT_EQ(entries[2].uri, base + L"sub/");
    EXPECT_TRUE(entries[2].folder);
    EXPECT_FALSE(cursor.next());
}

TEST(FolderCursor, APatternSelectsTheMatchingEntriesOnly)
{
    ScratchFolder dir;
    makeTree(dir);
    CFileSystemFolderCursor text(*folderURI(dir), tavu::String("*.txt"));
    std::vector<Entry> entries = list(text);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, L"a.txt");

    CFileSystemFolderCursor none(*folderURI(dir), tavu::String("*.none"));
    EXPECT_FALSE(none.next());
}

TEST(FolderCursor, EmptyMissingAndUnslashedFolders)
{
    ScratchFolder dir;
    CreateDirectoryW((dir / L"empty").c_str(), nullptr);
    CFileSystemFolderCursor empty(*files::fileURI(dir / L"empty\\"), tavu::String(L""));
    EXPECT_FALSE(empty.next());
    CFileSystemFolderCursor missing(*files::fileURI(dir / L"missing\\"), tavu::String(L""));
    EXPECT_FALSE(missing.next());

    // A folder URI without its closing "/" still gives entries inside the folder.
    files::writeFile(dir / L"empty\\one.txt", "1");
    P<tavu::IURI> unslashed = files::fileURI(dir / L"empty");
    CFileSystemFolderCursor one(*unslashed, tavu::String(L""));
    ASSERT_TRUE(one.next());
    EXPECT_EQ(files::wide(one.getURI()->toString()), files::wide(unslashed->toString()) + L"/one.txt");
    EXPECT_FALSE(one.next());
}

TEST(FolderCursor, AURIWithoutAPathListsNothing)
{
    // Their Windows path is empty: a search there would list the root of the current drive,
    // under URIs that name other things ("file://" + an entry's name is a host).
    for (const char* text : {"file:", "file://", "file:///", ""}) {
        CFileSystemFolderCursor cursor(*files::uri(text), tavu::String(L""));
        EXPECT_FALSE(cursor.next()) << text << " listed " << files::narrow(cursor.getName());
    }
}

TEST(FolderCursor, DescendsIntoSubFoldersOnly)
{
    ScratchFolder dir;
    makeTree(dir);
    CFileSystemFolderCursor cursor(*folderURI(dir), tavu::String(L""));
    bool sawSub = false;
    while (cursor.next()) {
        if (cursor.isFolder()) {
            P<tavu::IFileObjectCursor> sub = cursor.getFolderCursor();
            std::vector<Entry> inside = list(*sub);
            ASSERT_EQ(inside.size(), 1u);
            EXPECT_EQ(inside[0].name, L"c.txt");
            sawSub = true;
        } else {
            try {
                cursor.getFolderCursor();
                ADD_FAILURE() << "a file gave a folder cursor";
            } catch (const tavu::CError& e) {
                EXPECT_EQ(e.getMessage(), tavu::String("The file object is not a folder."));
            }
        }
    }
    EXPECT_TRUE(sawSub);
}

TEST(FolderCursor, SettersWriteThroughForTheCurrentEntry)
{
    ScratchFolder dir;
    files::writeFile(dir / L"a.txt", "x");
    SetFileAttributesW((dir / L"a.txt").c_str(), FILE_ATTRIBUTE_ARCHIVE);
    CFileSystemFolderCursor cursor(*folderURI(dir), tavu::String(L""));
    ASSERT_TRUE(cursor.next());
    cursor.setFlags(FileObjectFlags::hidden);
    EXPECT_EQ(cursor.getFlags(), FileObjectFlags::hidden);
    DWORD attributes = GetFileAttributesW((dir / L"a.txt").c_str());
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_ARCHIVE);
    cursor.setCreationTime(Y2000Micros);
    EXPECT_EQ(cursor.getCreationTime(), Y2000Micros);
    if (creationTimesStick(dir)) {
        EXPECT_EQ(creationTimeOf(dir / L"a.txt"), Y2000FileTime);
    }
    EXPECT_EQ(files::wide(cursor.getTypeName()), L"");
}

TEST(FileObject, AFileSnapshot)
{
    ScratchFolder dir;
    files::writeFile(dir / L"a.txt", "hello");
    setWriteTime(dir / L"a.txt", Y2000FileTime);
    SetFileAttributesW((dir / L"a.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    CFileSystemFileObject file(*files::fileURI(dir / L"a.txt"));
    EXPECT_TRUE(file.isFile());
    EXPECT_FALSE(file.isFolder());
    EXPECT_EQ(file.getType(), 0u);
    EXPECT_EQ(files::wide(file.getName()), L"a.txt");
    EXPECT_EQ(file.getSize(), 5);
    EXPECT_EQ(file.getLastWriteTime(), Y2000Micros);
    EXPECT_EQ(file.getFlags(), FileObjectFlags::readOnly);
    EXPECT_EQ(files::wide(file.getURI()->toString()), files::wide(files::fileURI(dir / L"a.txt")->toString()));

    // The snapshot does not follow the file.
    SetFileAttributesW((dir / L"a.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
    files::writeFile(dir / L"a.txt", "longer now");
    EXPECT_EQ(file.getSize(), 5);
}

TEST(FileObject, AFolderWithOrWithoutItsClosingSlash)
{
    ScratchFolder dir;
    CreateDirectoryW((dir / L"sub").c_str(), nullptr);
    for (const std::wstring& path : {dir / L"sub", dir / L"sub\\"}) {
        CFileSystemFileObject folder(*files::fileURI(path));
        EXPECT_TRUE(folder.isFolder());
        EXPECT_TRUE(folder.isContainer());
        EXPECT_EQ(folder.getType(), 1u);
        EXPECT_EQ(files::wide(folder.getName()), L"sub");
    }
    CFileSystemFileObject folder(*files::fileURI(dir / L"sub"));
    folder.setCreationTime(Y2000Micros);
    EXPECT_EQ(folder.getCreationTime(), Y2000Micros);
    if (creationTimesStick(dir)) {
        EXPECT_EQ(creationTimeOf(dir / L"sub"), Y2000FileTime);
    }
}

TEST(FileObject, NothingThereOrNoSingleObjectNamed)
{
    ScratchFolder dir;
    files::writeFile(dir / L"a.txt", "x");
    for (const std::wstring& path : {dir / L"missing.txt", dir / L"*.txt", dir / L"a.tx?"}) {
        P<tavu::IURI> u = files::fileURI(path);
        try {
            CFileSystemFileObject object(*u);
            ADD_FAILURE() << "an object was made";
        } catch (const tavu::CFileNotFoundError& e) {
            ASSERT_TRUE(e.getURI());
            EXPECT_EQ(e.getURI()->toString(), u->toString());
        }
    }
}

TEST(FileObject, SetFlagsLeavesTheOtherAttributes)
{
    ScratchFolder dir;
    files::writeFile(dir / L"a.txt", "x");
    SetFileAttributesW((dir / L"a.txt").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
    CFileSystemFileObject file(*files::fileURI(dir / L"a.txt"));
    EXPECT_EQ(file.getFlags(), FileObjectFlags::hidden | FileObjectFlags::readOnly);
    file.setFlags(FileObjectFlags::none);
    EXPECT_EQ(file.getFlags(), FileObjectFlags::none);
    DWORD attributes = GetFileAttributesW((dir / L"a.txt").c_str());
    EXPECT_FALSE(attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY));
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_THROW(CFileSystemFileObject::applyFlags(*files::fileURI(dir / L"gone.txt"), FileObjectFlags::hidden),
                 tavu::CFileNotFoundError);
}

TEST(FileObject, ADriveRootIsNamedByItsLabelAndLetter)
{
    CFileSystemFileObject root(*files::uri("file:///C:/"));
    EXPECT_TRUE(root.isFolder());
    wchar_t label[MAX_PATH + 1] = {};
    GetVolumeInformationW(L"C:\\", label, MAX_PATH, nullptr, nullptr, nullptr, nullptr, 0);
    std::wstring expected = label[0] ? std::wstring(label) + L" (C:)" : L"C:";
    EXPECT_EQ(files::wide(root.getName()), expected);
}

} // namespace
