#include "tavu/CURI.h"
#include "tavu/IConstArray.h"
#include "tavu/P.h"
#include "tavu/makeURI.h"
#include "tavu/stringConv.h"
#include "tavu/win32/fileTime.h"
#include "tavu/win32/iconURIs.h"
#include "tavu/win32/makeEmptyConstArray.h"
#include "tavu/win32/versionTests.h"
#include "tavu/win32/windowsApi.h"

#include <gtest/gtest.h>

#include <string>

using namespace tavu;
using win32::NoVersion;
using win32::WindowsVersion;

namespace {

std::string utf8(const String& s)
{
    String u = toUTF8(s);
    return std::string(reinterpret_cast<const char*>(u.data()), static_cast<std::size_t>(u.byteLength()));
}

constexpr std::uint32_t NT = 2;
constexpr std::uint32_t Windows9x = 1;

TEST(VersionTestsTest, AtLeastChoosesThePairOfThePlatform)
{
    struct Case {
        WindowsVersion version;
        std::uint32_t ntMajor, ntMinor, otherMajor, otherMinor;
        bool expected;
    };
    const Case cases[] = {
        {{NT, 5, 1, 0}, 5, 1, NoVersion, NoVersion, true},
        {{NT, 6, 1, 0}, 5, 1, NoVersion, NoVersion, true},
        {{NT, 5, 2, 0}, 6, 0, NoVersion, NoVersion, false},
        {{NT, 5, 0, 0}, 5, 1, NoVersion, NoVersion, false},
        {{Windows9x, 4, 90, 0}, 5, 1, NoVersion, NoVersion, false},
        {{Windows9x, 4, 90, 0}, 5, 0, 4, 10, true},
        {{Windows9x, 4, 10, 0}, 5, 0, 4, 90, false},
        // Either half of the chosen pair being "none" means never.
        {{NT, 10, 0, 0}, 5, NoVersion, 4, 0, false},
        {{NT, 10, 0, 0}, NoVersion, 0, 4, 0, false},
        {{Windows9x, 4, 10, 0}, 5, 0, 4, NoVersion, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(win32::isOSVersionAtLeast(c.version, c.ntMajor, c.ntMinor, c.otherMajor, c.otherMinor), c.expected)
            << c.version.platformId << " " << c.version.major << "." << c.version.minor << " vs " << c.ntMajor << "."
            << c.ntMinor;
}

TEST(VersionTestsTest, NTMajorVersionMustMatch)
{
    struct Case { WindowsVersion version; std::uint32_t major, minor; bool expected; };
    const Case cases[] = {
        {{NT, 6, 1, 0}, 6, 1, true},
        {{NT, 6, 2, 0}, 6, 1, true},
        {{NT, 10, 0, 0}, 6, 1, false},
        {{NT, 6, 0, 0}, 6, 1, false},
        {{Windows9x, 6, 1, 0}, 6, 1, false},
        {{NT, 6, 1, 0}, 6, NoVersion, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(win32::isNTMajorVersion(c.version, c.major, c.minor), c.expected)
            << c.version.major << "." << c.version.minor;
}

WindowsVersion g_version;
bool fakeVersion(WindowsVersion& out)
{
    out = g_version;
    return true;
}
bool noVersion(WindowsVersion&)
{
    return false;
}

TEST(VersionTestsTest, ProviderSeam)
{
    WindowsVersion real = win32::getWindowsVersion();
    EXPECT_TRUE(real.isNT());
    EXPECT_GE(real.major, 5u);
    EXPECT_TRUE(win32::isWindowsNT());

    g_version = {Windows9x, 4, 90, 3000};
    win32::VersionProvider previous = win32::setVersionProvider(fakeVersion);
    EXPECT_FALSE(win32::isWindowsNT());
    EXPECT_TRUE(win32::isOSVersionAtLeast(5, 0, 4, 90));
    EXPECT_FALSE(win32::isNTMajorVersion(4, 90));
    win32::setVersionProvider(noVersion);
    EXPECT_EQ(win32::getWindowsVersion().platformId, 0u);
    EXPECT_EQ(win32::setVersionProvider(nullptr), &noVersion);
    EXPECT_TRUE(win32::isWindowsNT());
    win32::setVersionProvider(previous);
}

FILETIME fileTime(std::int64_t value)
{
    FILETIME time;
    time.dwLowDateTime = static_cast<DWORD>(value);
    time.dwHighDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(value) >> 32);
    return time;
}

TEST(VersionTestsTest, FileTimeConversions)
{
    struct Case { std::int64_t fileTime; std::int64_t micros; std::int64_t millis; };
    const Case cases[] = {
        {94354848000000000LL, 0, 0},
        {94354848000000009LL, 0, 0},
        {94354847999999990LL, -1, 0},
        {94354848000010000LL, 1000, 1},
        {0, -9435484800000000LL, -9435484800000LL},
    };
    for (const Case& c : cases) {
        FILETIME time = fileTime(c.fileTime);
        EXPECT_EQ(win32::fileTimeToMicroseconds(time), c.micros) << c.fileTime;
        EXPECT_EQ(win32::fileTimeToMilliseconds(time), c.millis) << c.fileTime;
    }
    FILETIME out;
    win32::microsecondsToFileTime(0, out);
    EXPECT_EQ(win32::fileTimeValue(out), 94354848000000000LL);
    EXPECT_EQ(win32::fileTimeToMicroseconds(out), 0);
    win32::microsecondsToFileTime(-1, out);
    EXPECT_EQ(win32::fileTimeToMicroseconds(out), -1);
}

TEST(VersionTestsTest, IconURIsAndSmallFactories)
{
    EXPECT_EQ(utf8(win32::makeSystemIconURI(3)->toString()), "winsysicon:3");
    EXPECT_EQ(utf8(win32::makeSystemIconURI(-1)->toString()), "winsysicon:-1");

    P<IURI> local = win32::makeIconFileURI(String("C:\\icons\\app.ico"), 2);
    EXPECT_TRUE(local->isScheme(String("iconfile")));
    EXPECT_EQ(utf8(local->getPath()), "/C:/icons/app.ico");
    EXPECT_EQ(utf8(local->getFragment()), "2");
    P<IURI> shared = win32::makeIconFileURI(String("\\\\server\\share\\lib.dll"), -1);
    EXPECT_EQ(utf8(shared->getHost()), "server");
    EXPECT_EQ(utf8(shared->getPath()), "/share/lib.dll");
    EXPECT_EQ(utf8(shared->getFragment()), "-1");

    P<IConstArray> empty = win32::makeEmptyConstArray();
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->getCount(), 0);

    P<IURI> plain = makeURI("file", String("/C:/a b"));
    EXPECT_EQ(utf8(plain->toString()), "file:/C:/a%20b");
    P<IURI> full = makeURI("http", String("/p"), "host", "8080", "user", "q=1", String("frag"));
    EXPECT_EQ(utf8(full->toString()), "http://user@host:8080/p?q=1#frag");
    P<IURI> relative = makeURI("", String("dir/x"));
    EXPECT_TRUE(relative->isRelative());
    P<IURI> resolved = makeURI(String("../y"), CURI(String("file:///C:/dir/sub/")));
    EXPECT_EQ(utf8(resolved->toString()), "file:///C:/dir/y");
}

} // namespace
