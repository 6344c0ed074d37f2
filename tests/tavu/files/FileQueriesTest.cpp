// The system object's file and folder queries over "file" URIs: existence of files and
// folders, sizes beyond 32 bits, and waiting for exclusive access through the replaceable
// sleep.
#include "FilesTestSupport.h"

#include "tavu/CFileNotFoundError.h"
#include "tavu/CInvalidArgError.h"
#include "tavu/win32/fileQueries.h"
#include "tavu/win32/sleep.h"

#include <vector>

using files::ScratchFolder;
using tavu::P;

namespace {

std::vector<std::uint32_t> pauses;
void recordPause(std::uint32_t ms) { pauses.push_back(ms); }

class FakeSleep {
public:
    FakeSleep() { pauses.clear(); previous_ = tavu::win32::setSleepFunction(recordPause); }
    ~FakeSleep() { tavu::win32::setSleepFunction(previous_); }

private:
    tavu::win32::SleepFunction previous_;
};

tavu::IPathes& pathes()
{
    return *tavu::getPathes();
}

TEST(FileQueries, FilesAndFoldersAreTellApart)
{
    ScratchFolder dir;
    files::writeFile(dir / L"a.txt", "x");
    CreateDirectoryW((dir / L"sub").c_str(), nullptr);
    EXPECT_TRUE(tavu::win32::fileExists(pathes(), *files::fileURI(dir / L"a.txt")));
    EXPECT_FALSE(tavu::win32::fileExists(pathes(), *files::fileURI(dir / L"sub")));
    EXPECT_FALSE(tavu::win32::fileExists(pathes(), *files::fileURI(dir / L"none.txt")));
    EXPECT_TRUE(tavu::win32::folderExists(pathes(), *files::fileURI(dir / L"sub")));
    EXPECT_TRUE(tavu::win32::folderExists(pathes(), *files::fileURI(dir / L"sub\\")));
    EXPECT_FALSE(tavu::win32::folderExists(pathes(), *files::fileURI(dir / L"a.txt")));
    EXPECT_FALSE(tavu::win32::folderExists(pathes(), *files::fileURI(dir / L"none")));
    EXPECT_TRUE(tavu::win32::folderExists(pathes(), *files::uri("file:///C:/")));
}

TEST(FileQueries, SizesCountTheHighWord)
{
    ScratchFolder dir;
    files::makeSparseFile(dir / L"big.bin", 5368709120LL);
    EXPECT_EQ(tavu::win32::getFileSize(pathes(), *files::fileURI(dir / L"big.bin")), 5368709120ULL);
    EXPECT_THROW(tavu::win32::getFileSize(pathes(), *files::fileURI(dir / L"none.bin")), tavu::CFileNotFoundError);
}

TEST(FileQueries, WaitingForAHeldFileGivesUpWhenTheTimeHasRunOut)
{
    ScratchFolder dir;
    files::writeFile(dir / L"held.txt", "x");
    HANDLE held = CreateFileW((dir / L"held.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    P<tavu::IURI> u = files::fileURI(dir / L"held.txt");
    struct Case {
        std::int32_t timeout, poll;
        std::vector<std::uint32_t> pauses;
    };
    // 250 ms polled every 50: the step is raised to 100 and the remaining time goes 250, 150,
    // 50, -50, so the fourth attempt is the last.
    const Case cases[] = {{250, 50, {100, 100, 100}}, {0, 100, {}}, {150, 200, {150}}};
    for (const Case& c : cases) {
        FakeSleep fake;
        EXPECT_FALSE(tavu::win32::waitForFileAccess(pathes(), *u, c.timeout, c.poll, true)) << c.timeout;
        EXPECT_EQ(pauses, c.pauses) << c.timeout;
    }
    CloseHandle(held);
    FakeSleep fake;
    EXPECT_TRUE(tavu::win32::waitForFileAccess(pathes(), *u, 250, 50, true));
    EXPECT_TRUE(pauses.empty());
}

TEST(FileQueries, WaitingWithoutMustExistNeverLosesAnExistingFile)
{
    ScratchFolder dir;
    files::writeFile(dir / L"keep.txt", "precious");
    FakeSleep fake;
    EXPECT_TRUE(tavu::win32::waitForFileAccess(pathes(), *files::fileURI(dir / L"keep.txt"), 0, 100, false));
    EXPECT_EQ(files::readFile(dir / L"keep.txt"), "precious");

    EXPECT_TRUE(tavu::win32::waitForFileAccess(pathes(), *files::fileURI(dir / L"new.txt"), 0, 100, false));
    EXPECT_FALSE(files::exists(dir / L"new.txt"));
    EXPECT_FALSE(tavu::win32::waitForFileAccess(pathes(), *files::fileURI(dir / L"new.txt"), 0, 100, true));
}

TEST(FileQueries, WaitingOnURIsThatAreNotLocalFiles)
{
    FakeSleep fake;
    EXPECT_FALSE(tavu::win32::waitForFileAccess(pathes(), *files::uri("registry:/HKEY_CURRENT_USER/x"), -1, 100, true));
    EXPECT_TRUE(pauses.empty());
    EXPECT_THROW(tavu::win32::waitForFileAccess(pathes(), *files::uri("file:a.txt"), 0, 100, true), tavu::CInvalidArgError);
}

} // namespace
