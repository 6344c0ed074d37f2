#include "tavu/CError.h"
#include "tavu/CURI.h"
#include "tavu/IPathes.h"
#include "tavu/P.h"
#include "tavu/stringConv.h"
#include "tavu/win32/CPathes.h"
#include "tavu/win32/versionTests.h"
#include "tavu/win32/windowsApi.h"

#include <gtest/gtest.h>

#include <string>

using namespace tavu;

namespace {

std::string utf8(const String& s)
{
    String u = toUTF8(s);
    return std::string(reinterpret_cast<const char*>(u.data()), static_cast<std::size_t>(u.byteLength()));
}

String text(const std::string& s)
{
    return fromUTF8(s.data(), static_cast<std::int32_t>(s.size()));
}

std::string windowsPath(const std::string& uri, bool textForOtherSchemes = false)
{
    return utf8(getPathes()->toWindowsPath(CURI(text(uri)), textForOtherSchemes));
}

// A drive path of exactly `length` characters once converted.
std::string drivePathOfLength(std::size_t length)
{
    std::string path = "C:\\";
    while (path.size() + 5 <= length) path += "abcd\\";
    path += std::string(length - path.size(), 'x');
    return path;
}

std::string asFileURI(std::string path)
{
    for (char& c : path)
        if (c == '\\') c = '/';
    return "file:///" + path;
}

TEST(PathesTest, ToWindowsPath)
{
    struct Case { const char* uri; const char* path; };
    const Case cases[] = {
        {"file:///C:/dir/file.txt", "C:\\dir\\file.txt"},
        {"FILE:///C:/dir/", "C:\\dir\\"},
        {"file://server/share/a.txt", "\\\\server\\share\\a.txt"},
        {"dir/sub", "dir\\sub"},
        {"file:///C:/with%20blank", "C:\\with blank"},
        {"", ""},
        {"http://host/x", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(windowsPath(c.uri), c.path) << c.uri;
    EXPECT_EQ(windowsPath("http://host/x", true), "http://host/x");
}

TEST(PathesTest, LongPathsTakeTheExtendedForm)
{
    std::string short239 = drivePathOfLength(239);
    std::string long240 = drivePathOfLength(240);
    ASSERT_EQ(short239.size(), 239u);
    EXPECT_EQ(windowsPath(asFileURI(short239)), short239);
    EXPECT_EQ(windowsPath(asFileURI(long240)), "\\\\?\\" + long240);

    std::string unc = "file://server/share/" + std::string(240, 'u');
    EXPECT_EQ(windowsPath(unc), "\\\\?\\UNC\\server\\share\\" + std::string(240, 'u'));

    std::string relative(250, 'r');
    try {
        windowsPath(relative);
        ADD_FAILURE();
    } catch (const CError& e) {
        EXPECT_EQ(utf8(e.getMessage()),
                  "Error: Windows path is longer than MAX_PATH and the limit cannot be circumvented (path='" + relative +
                      "').");
        EXPECT_EQ(utf8(e.getTypeName()), "Error");
    }
}

win32::WindowsVersion g_version;
bool fakeVersion(win32::WindowsVersion& out)
{
    out = g_version;
    return true;
}

TEST(PathesTest, SystemsOutsideTheNTFamilyHaveNoLongPaths)
{
    g_version = {1, 4, 90, 0};
    win32::VersionProvider previous = win32::setVersionProvider(fakeVersion);
    std::string long240 = drivePathOfLength(240);
    EXPECT_THROW(windowsPath(asFileURI(long240)), CError);
    EXPECT_EQ(windowsPath(asFileURI(drivePathOfLength(239))), drivePathOfLength(239));
    win32::setVersionProvider(previous);
}

TEST(PathesTest, ToURI)
{
    struct Case { const char* path; const char* uri; bool relative; };
    const Case cases[] = {
        {"C:\\dir\\a.txt", "file:///C:/dir/a.txt", false},
        {"\\\\?\\C:\\a", "file:///C:/a", false},
        {"\\\\?\\UNC\\server\\share\\x", "file://server/share/x", false},
        {"\\\\server\\share\\x", "file://server/share/x", false},
        {"\\\\server", "file://server", false},
        {"dir\\file", "dir/file", true},
        {"C:\\with blank#1", "file:///C:/with%20blank%231", false},
    };
    for (const Case& c : cases) {
        P<IURI> uri = getPathes()->toURI(text(c.path));
        EXPECT_EQ(utf8(uri->toString()), c.uri) << c.path;
        EXPECT_EQ(uri->isRelative(), c.relative) << c.path;
    }
    P<IURI> server = getPathes()->toURI(String("\\\\server"));
    EXPECT_EQ(utf8(server->getHost()), "server");
    EXPECT_EQ(utf8(server->getPath()), "");
    // A path survives the way there and back.
    std::string long240 = drivePathOfLength(240);
    P<IURI> back = getPathes()->toURI(text("\\\\?\\" + long240));
    EXPECT_EQ(utf8(getPathes()->toWindowsPath(*back, false)), "\\\\?\\" + long240);
}

TEST(PathesTest, ValidFileNamesAndSeparator)
{
    String found("");
    EXPECT_FALSE(getPathes()->isValidFileName(String("a:b?c"), found));
    EXPECT_EQ(utf8(found), ":, ?");
    String again("");
    EXPECT_FALSE(getPathes()->isValidFileName(String("\"*/<>\\|x|"), again));
    EXPECT_EQ(utf8(again), "\", *, /, <, >, \\, |, |");
    String none("");
    EXPECT_TRUE(getPathes()->isValidFileName(String("plain name.txt"), none));
    EXPECT_TRUE(getPathes()->isValidFileName(String(""), none));
    EXPECT_EQ(utf8(none), "");
    EXPECT_EQ(utf8(getPathes()->getSeparator()), "\\");
    EXPECT_TRUE(getPathes()->isRelative(String("dir\\x")));
    EXPECT_FALSE(getPathes()->isRelative(String("C:\\x")));
}

TEST(PathesTest, IsInside)
{
    struct Case { const char* item; const char* folder; bool inside; };
    const Case cases[] = {
        {"file:///C:/Dir/x.txt", "file:///c:/dir/", true},
        {"file:///C:/dir", "file:///C:/dir", true},
        {"file:///C:/dir", "file:///C:/dir/", true},
        {"file:///C:/dir/", "file:///C:/dir/", true},
        {"file:///C:/dir/sub/deep.txt?q=1", "file:///C:/dir/?other", true},
        {"file:///C:/dirx/a", "file:///C:/dir/", false},
        {"file:///C:/dir/x", "http:///C:/dir/", false},
        {"dir/x", "dir/", false},
        {"file:///C:/other.txt", "file:///C:/dir", false},
        // Dot segments and escapes do not lead out of the folder.
        {"file:///C:/dir/../x", "file:///C:/dir/", false},
        {"file:///C:/dir/./a/../b", "file:///C:/dir/", true},
        {"file:///C:/d%69r/x", "file:///C:/dir/", true},
        {"file:///C:/x", "file:///C:/dir/..", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(getPathes()->isInside(CURI(String(c.item)), CURI(String(c.folder))), c.inside)
            << c.item << " in " << c.folder;
}

TEST(PathesTest, ExistsOpensFilesOnly)
{
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    wchar_t file[MAX_PATH];
    GetTempFileNameW(folder, L"pth", 0, file);
    P<IURI> fileURI = getPathes()->toURI(fromWChar(file));
    P<IURI> folderURI = getPathes()->toURI(fromWChar(folder));
    EXPECT_TRUE(getPathes()->exists(*fileURI));
    EXPECT_FALSE(getPathes()->exists(*folderURI));
    DeleteFileW(file);
    EXPECT_FALSE(getPathes()->exists(*fileURI));
    EXPECT_FALSE(getPathes()->exists(CURI(String("http://host/x"))));
    EXPECT_FALSE(getPathes()->exists(CURI()));
}

TEST(PathesTest, EnvironmentStrings)
{
    SetEnvironmentVariableW(L"TAVU_PATHES_TEST", L"C:\\expanded");
    EXPECT_EQ(utf8(getPathes()->expandEnvironmentStrings(String("%TAVU_PATHES_TEST%\\x"))), "C:\\expanded\\x");
    EXPECT_EQ(utf8(getPathes()->expandEnvironmentStrings(String("no variables"))), "no variables");

    // A result longer than the working buffer (within the system's own limit) is still
    // expanded whole.
    std::wstring big(16250, L'v');
    SetEnvironmentVariableW(L"TAVU_PATHES_BIG", big.c_str());
    String expanded = getPathes()->expandEnvironmentStrings(String("%TAVU_PATHES_BIG%%TAVU_PATHES_BIG%!"));
    EXPECT_EQ(expanded.length(), 32501);

    wchar_t windows[MAX_PATH];
    GetEnvironmentVariableW(L"SystemRoot", windows, MAX_PATH);
    String inside = fromWChar(windows) + "\\system32";
    std::string folded = utf8(getPathes()->unexpandEnvironmentStrings(inside));
    EXPECT_NE(folded.find('%'), std::string::npos) << folded;
}

} // namespace
