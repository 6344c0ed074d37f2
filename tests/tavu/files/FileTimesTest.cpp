// File times: the value object with its two readings, and the Windows file times read from a
// file whose times the test sets itself.
#include "FilesTestSupport.h"

#include "tavu/CDateTime.h"
#include "tavu/CFileTimes.h"
#include "tavu/win32/CFileTimes.h"
#include "tavu/win32/fileTime.h"

using files::ScratchFolder;
using tavu::P;

namespace {

// 2000-01-01 00:00:00 UTC as a Windows file time and in milliseconds since 1900.
constexpr std::uint64_t Y2000FileTime = 125911584000000000ULL;
constexpr std::int64_t Y2000Millis = 3155673600000LL;

FILETIME fileTimeOf(std::uint64_t value)
{
    FILETIME t;
    t.dwLowDateTime = static_cast<DWORD>(value);
    t.dwHighDateTime = static_cast<DWORD>(value >> 32);
    return t;
}

TEST(FileTimes, ValuesComeBackAsGivenInTheirOrder)
{
    const std::int64_t cases[][3] = {{1, 2, 3}, {0, 0, 0}, {-5, -86400000LL * 365, Y2000Millis}};
    for (const auto& c : cases) {
        for (bool noZone : {false, true}) {
            tavu::CFileTimes times(c[0], c[1], c[2], noZone);
            EXPECT_EQ(times.getCreationTimeValue(), c[0]);
            EXPECT_EQ(times.getLastAccessTimeValue(), c[1]);
            EXPECT_EQ(times.getLastWriteTimeValue(), c[2]);
        }
    }
}

TEST(FileTimes, ZeroIsTheStartOf1900ReadWithOrWithoutTheZone)
{
    tavu::CFileTimes plain(0, Y2000Millis, 0, true);
    tavu::CDateTime start = plain.getCreationTime();
    EXPECT_EQ(start.getYear(), 1900);
    EXPECT_EQ(start.getMonth(), 1);
    EXPECT_EQ(start.getDay(), 1);
    EXPECT_EQ(start.getHour(), 0);
    EXPECT_EQ(start.getMinute(), 0);
    EXPECT_EQ(start.getSecond(), 0);
    EXPECT_TRUE(start.isUTC());
    EXPECT_EQ(plain.getLastAccessTime().getYear(), 2000);

    tavu::CFileTimes local(0, 0, 0, false);
    tavu::CDateTime localStart = local.getCreationTime();
    EXPECT_FALSE(localStart.isUTC());
    tavu::CDateTime expected = tavu::CDateTime::fromLocalMillis(0);
    EXPECT_EQ(localStart.getOffset(), expected.getOffset());
    EXPECT_EQ(localStart.getHour(), expected.getHour());
}

TEST(FileTimes, FileTimeConversionsStartIn1900)
{
    EXPECT_EQ(tavu::win32::fileTimeToMicroseconds(fileTimeOf(94354848000000000ULL)), 0);
    EXPECT_EQ(tavu::win32::fileTimeToMicroseconds(fileTimeOf(94354848000000009ULL)), 0);
    EXPECT_EQ(tavu::win32::fileTimeToMicroseconds(fileTimeOf(94354847999999990ULL)), -1);
    EXPECT_EQ(tavu::win32::fileTimeToMilliseconds(fileTimeOf(Y2000FileTime)), Y2000Millis);
}

TEST(FileTimes, TheTimesOfAFileOnDisk)
{
    ScratchFolder dir;
    files::writeFile(dir / L"a.txt", "x");
    HANDLE h = CreateFileW((dir / L"a.txt").c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    FILETIME write = fileTimeOf(Y2000FileTime);
    FILETIME access = fileTimeOf(Y2000FileTime + 10000ULL * 1500);
    ASSERT_TRUE(SetFileTime(h, nullptr, &access, &write));
    CloseHandle(h);

    tavu::win32::CFileTimes times(*files::fileURI(dir / L"a.txt"));
    EXPECT_EQ(times.getLastWriteTimeValue(), Y2000Millis);
    EXPECT_EQ(times.getLastAccessTimeValue(), Y2000Millis + 1500);
    EXPECT_TRUE(times.getLastWriteTime().isUTC());
    EXPECT_EQ(times.getLastWriteTime().getYear(), 2000);
}

TEST(FileTimes, AFileThatCannotBeOpenedHasTimesOfZero)
{
    ScratchFolder dir;
    files::writeFile(dir / L"held.txt", "x");

    tavu::win32::CFileTimes missing(*files::fileURI(dir / L"missing.txt"));
    EXPECT_EQ(missing.getCreationTimeValue(), 0);
    EXPECT_EQ(missing.getLastAccessTimeValue(), 0);
    EXPECT_EQ(missing.getLastWriteTimeValue(), 0);

    HANDLE shared = CreateFileW((dir / L"held.txt").c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(shared, INVALID_HANDLE_VALUE);
    EXPECT_NE(tavu::win32::CFileTimes(*files::fileURI(dir / L"held.txt")).getLastWriteTimeValue(), 0);
    CloseHandle(shared);

    HANDLE exclusive = CreateFileW((dir / L"held.txt").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(exclusive, INVALID_HANDLE_VALUE);
    EXPECT_EQ(tavu::win32::CFileTimes(*files::fileURI(dir / L"held.txt")).getLastWriteTimeValue(), 0);
    CloseHandle(exclusive);
}

} // namespace
