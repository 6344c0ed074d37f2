// The system object's file and folder queries over "file" URIs: existence of files and
// folders, sizes beyond 32 bits, and waiting for exclusive access through the replaceable
// sleep.
#include "FilesTestSupport.h"

#include "tavu/CFileNotFoundError.h"
#include "tavu/CInvalidArgError.h"
#include "tavu/IFileTimes.h"
#include "tavu/ISystem.h"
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

// The system object answers the same questions through its own slots.
TEST(FileQueries, TheSystemObjectAnswersThroughItsSlots)
{
    ScratchFolder dir;
    files::writeFile(dir / L"a.txt", "hello");
    P<tavu::IURI> file = files::fileURI(dir / L"a.txt");
    P<tavu::ISystem> system = tavu::getSystem();
    EXPECT_TRUE(system->fileExists(*file));
    EXPECT_FALSE(system->folderExists(*file));
    EXPECT_TRUE(system->folderExists(*files::fileURI(dir.path())));
    EXPECT_EQ(system->getFileSize(*file), 5u);
    EXPECT_THROW(system->getFileSize(*files::fileURI(dir / L"none.txt")), tavu::CFileNotFoundError);
    EXPECT_TRUE(system->waitForFileAccess(*file, 0, 100, true));
    P<tavu::IFileTimes> times = system->getFileTimes(*file);
    ASSERT_TRUE(times);
    // Written just now: well after 2020-01-01 (3786825600000 ms since 1900).
    EXPECT_GT(times->getLastWriteTimeValue(), 3786825600000LL);
}
