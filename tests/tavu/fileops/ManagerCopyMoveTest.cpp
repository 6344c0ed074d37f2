#include "FileOpsTestSupport.h"

#include "tavu/CFileError.h"
#include "tavu/CFileSystemManager.h"
#include "tavu/CInvalidArgError.h"
#include "tavu/win32/CFileSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace tavu;
using namespace fileops;

namespace {

class ManagerCopyMoveTest : public ScratchFolder {
protected:
    void SetUp() override
    {
        ScratchFolder::SetUp();
        manager->registerFileSystem(fileSystem.get());
    }
    // A URI without scheme: the disk streams open it, no file system takes it.
    P<IURI> streamOnly(const std::wstring& relative)
    {
        std::wstring text = fileURI(relative).substr(std::wstring(L"file://").size());
        return P<IURI>::adopt(new CURI(String(), str(text), String(), String(), String(), String(), String()));
    }

    P<CFileSystemManager> manager = P<CFileSystemManager>::adopt(new CFileSystemManager());
    P<win32::CFileSystem> fileSystem = P<win32::CFileSystem>::adopt(new win32::CFileSystem());
};

TEST_F(ManagerCopyMoveTest, StreamCopyCopiesExactlyAndNeverReplacesWithoutOverwrite)
{
    const std::string data = pattern(200000);
    writeFile(path(L"src.bin"), data);
    EXPECT_TRUE(manager->copyFile(*uri(fileURI(L"src.bin")), *streamOnly(L"dst.bin"), false, nullptr));
    EXPECT_EQ(readFile(path(L"dst.bin")), data);

    // No file system knows the destination, so only the streams can tell that it exists.
    writeFile(path(L"old.bin"), "old");
    try {
        manager->copyFile(*uri(fileURI(L"src.bin")), *streamOnly(L"old.bin"), false, nullptr);
        ADD_FAILURE() << "replaced an existing file";
    } catch (const CFileError& e) {
        EXPECT_EQ(wide(e.getMessage()), L"Error copying file '" + fileURI(L"src.bin") + L"' to '" +
                                            wide(streamOnly(L"old.bin")->toString()) + L"'. The file already exists.");
    }
    EXPECT_EQ(readFile(path(L"old.bin")), "old");
    EXPECT_TRUE(manager->copyFile(*uri(fileURI(L"src.bin")), *streamOnly(L"old.bin"), true, nullptr));
    EXPECT_EQ(readFile(path(L"old.bin")), data);

    P<RecordingListener> stop = listener([](std::uint64_t, std::uint64_t) { return false; });
    EXPECT_FALSE(manager->copyFile(*uri(fileURI(L"src.bin")), *streamOnly(L"stopped.bin"), false, stop.get()));
    EXPECT_EQ(readFile(path(L"stopped.bin")), "");
    EXPECT_EQ(stop->calls.size(), 1u);
}

// With ORBX_FILEOPS_OUT naming a Linux folder, source and copy land there for cmp to judge.
TEST_F(ManagerCopyMoveTest, StreamCopyIsJudgedByCmp)
{
    std::wstring folder = root_;
    if (const char* out = std::getenv("ORBX_FILEOPS_OUT"); out && *out) {
        folder = L"Z:";  // Wine shows the Linux root as drive Z:
        for (const char* c = out; *c; ++c) folder += *c == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(*c));
        CreateDirectoryW(folder.c_str(), nullptr);
        DeleteFileW((folder + L"\\copy.bin").c_str());
    }
    const std::string data = pattern(5 * 65536 + 123);
    writeFile(folder + L"\\source.bin", data);
    std::wstring target = fileURIText(folder + L"\\copy.bin").substr(std::wstring(L"file://").size());
    P<IURI> stream = P<IURI>::adopt(new CURI(String(), str(target), String(), String(), String(), String(), String()));
    EXPECT_TRUE(manager->copyFile(*uri(fileURIText(folder + L"\\source.bin")), *stream, false, nullptr));
    EXPECT_EQ(readFile(folder + L"\\copy.bin"), data);
}

TEST_F(ManagerCopyMoveTest, FileSystemSlotsCopyDeleteAndCreate)
{
    writeFile(path(L"a.txt"), "a");
    EXPECT_TRUE(manager->copyFile(*uri(fileURI(L"a.txt")), *uri(fileURI(L"b.txt")), false, nullptr));
    EXPECT_EQ(readFile(path(L"b.txt")), "a");
    EXPECT_THROW(manager->copyFile(*uri(fileURI(L"a.txt")), *uri(fileURI(L"b.txt")), false, nullptr), CFileError);
    EXPECT_TRUE(manager->createFolder(*uri(fileURI(L"x/y/z/")), false));
    EXPECT_TRUE(isFolder(path(L"x\\y\\z")));
    EXPECT_TRUE(manager->deleteFolderTree(*uri(fileURI(L"x/")), false));
    EXPECT_FALSE(isFolder(path(L"x")));
    EXPECT_TRUE(manager->deleteFile(*uri(fileURI(L"b.txt")), false));
    EXPECT_FALSE(manager->deleteFile(*uri(fileURI(L"b.txt")), false));
}

// A stopped copy can leave the destination in place (an old file it was to replace, or a
// partial one): the source must survive it.
TEST_F(ManagerCopyMoveTest, AStoppedMoveKeepsTheSource)
{
    const std::string data = pattern(2 * 1024 * 1024);
    writeFile(path(L"src.bin"), data);
    writeFile(path(L"dst.bin"), "old target");
    P<RecordingListener> stop = listener([](std::uint64_t done, std::uint64_t) { return done == 0; });
    manager->moveFile(*uri(fileURI(L"src.bin")), *uri(fileURI(L"dst.bin")), true, stop.get());
    EXPECT_EQ(readFile(path(L"src.bin")), data);
    EXPECT_EQ(readFile(path(L"dst.bin")), "old target");

    manager->moveFile(*uri(fileURI(L"src.bin")), *streamOnly(L"streamed.bin"), false, stop.get());
    EXPECT_EQ(readFile(path(L"src.bin")), data);

    P<RecordingListener> goOn = listener();
    manager->moveFile(*uri(fileURI(L"src.bin")), *uri(fileURI(L"dst.bin")), true, goOn.get());
    EXPECT_EQ(readFile(path(L"dst.bin")), data);
    EXPECT_FALSE(isFile(path(L"src.bin")));
}

TEST_F(ManagerCopyMoveTest, FolderMovesCopyTheTreeAndRefuseOverlaps)
{
    CreateDirectoryW(path(L"tree").c_str(), nullptr);
    CreateDirectoryW(path(L"tree\\sub").c_str(), nullptr);
    writeFile(path(L"tree\\top.txt"), "top");
    writeFile(path(L"tree\\sub\\deep.txt"), "deep");

    struct Case { const wchar_t* from; const wchar_t* to; };
    for (const Case& c : {Case{L"tree/", L"tree/"}, Case{L"tree/", L"TREE/sub/"}, Case{L"tree/sub/", L"tree/"}}) {
        EXPECT_THROW(manager->moveFolder(*uri(fileURI(c.from)), *uri(fileURI(c.to)), true), CInvalidArgError)
            << testing::PrintToString(std::wstring(c.from)) << " -> " << testing::PrintToString(std::wstring(c.to));
        EXPECT_EQ(readFile(path(L"tree\\top.txt")), "top");
        EXPECT_EQ(readFile(path(L"tree\\sub\\deep.txt")), "deep");
    }

    CreateDirectoryW(path(L"there").c_str(), nullptr);
    writeFile(path(L"there\\old.txt"), "old");
    try {
        manager->moveFolder(*uri(fileURI(L"tree/")), *uri(fileURI(L"there/")), false);
        ADD_FAILURE() << "moved onto an existing folder";
    } catch (const CFileError& e) {
        EXPECT_EQ(wide(e.getMessage()), L"Error moving folder '" + fileURI(L"tree/") + L"' to '" + fileURI(L"there/") +
                                            L"'. The folder already exists.");
    }
    EXPECT_EQ(readFile(path(L"there\\old.txt")), "old");

    manager->moveFolder(*uri(fileURI(L"tree/")), *uri(fileURI(L"moved/")), false);
    EXPECT_EQ(readFile(path(L"moved\\top.txt")), "top");
    EXPECT_EQ(readFile(path(L"moved\\sub\\deep.txt")), "deep");
    EXPECT_FALSE(isFolder(path(L"tree")));
}

TEST_F(ManagerCopyMoveTest, AFolderMoveWritesNothingOutsideItsDestination)
{
    // The folder's entries come back with its dot segments resolved, so made relative to the
    // folder as written they climb out of it: w/x/a/../s/f.txt became ../../../s/f.txt, which
    // went to the scratch folder's own s instead of w/x/d, and the source was then deleted.
    for (const wchar_t* folder : {L"s", L"w", L"w\\x", L"w\\x\\a", L"w\\x\\s"})
        CreateDirectoryW(path(folder).c_str(), nullptr);
    writeFile(path(L"w\\x\\s\\f.txt"), "f");
    EXPECT_THROW(manager->moveFolder(*uri(fileURI(L"w/x/a/../s/")), *uri(fileURI(L"w/x/d/")), false), CFileError);
    EXPECT_FALSE(isFile(path(L"s\\f.txt")));
    EXPECT_EQ(readFile(path(L"w\\x\\s\\f.txt")), "f");
}

} // namespace
