// The extended-length form of long names, "file" URIs as local paths, and the URL text
// functions.
#include "core/CString_Impl.h"
#include "core/CodePage.h"
#include "core/FilePathFunctions.h"
#include "core/OptionalWin32Entry.h"
#include "orbx/Ref.h"
#include "core/UrlEscape.h"
#include "core/UrlFunctions.h"

#include <gtest/gtest.h>

#include <string>

using namespace orbx;

namespace {

std::wstring repeat(wchar_t c, std::size_t n) { return std::wstring(n, c); }

TEST(ToLongPath, ThresholdPrefixesAndUnchangedNames)
{
    std::wstring drive239 = L"C:\\" + repeat(L'a', 236);
    std::wstring drive240 = L"C:\\" + repeat(L'a', 237);
    std::wstring unc300 = L"\\\\srv\\share\\" + repeat(L'b', 288);
    std::wstring relative300 = repeat(L'c', 300);
    std::wstring already = L"\\\\?\\C:\\" + repeat(L'd', 300);
    struct Case {
        std::wstring in, out;
    } cases[] = {
        {drive239, drive239},
        {drive240, L"\\\\?\\" + drive240},
        {unc300, L"\\\\?\\UNC\\srv\\share\\" + repeat(L'b', 288)},
        {relative300, relative300},
        {already, already},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToLongPath(c.in), c.out) << c.in.size();
}

// Windows takes "\\?\" names literally: forward slashes and dot parts would make a name
// that opens nothing.
TEST(ToLongPath, SlashesAndDotPartsAreResolvedBeforeThePrefix)
{
    std::wstring tail = repeat(L'x', 250);
    EXPECT_EQ(ToLongPath(L"C:/dir/./sub/../" + tail), L"\\\\?\\C:\\dir\\" + tail);
    EXPECT_EQ(ToLongPath(L"C:\\..\\..\\" + tail), L"\\\\?\\C:\\" + tail);
    EXPECT_EQ(ToLongPath(L"//srv/share/../" + tail), L"\\\\?\\UNC\\srv\\share\\" + tail);
}

TEST(ToLongPath, ALongNameWithSlashesOpens)
{
    OptionalWin32Entry::instance().resolve();
    wchar_t temp[MAX_PATH];
    ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
    std::wstring dir = std::wstring(temp) + L"orbx-long-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(dir.c_str(), nullptr);
    std::wstring file = dir + L"/./" + repeat(L'n', 250 - dir.size() % 50) + L".bin";
    HANDLE h = LongPathCreateFile(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << GetLastError();
    CloseHandle(h);
    EXPECT_TRUE(LongPathDeleteFile(file.c_str()));
    RemoveDirectoryW(dir.c_str());
}

// Windows opens a part named as a device (with any extension, in any case, blanks before the
// extension) as that device; such a name, which another system gave a file, reaches the file
// only in the "\\?\" form, whatever its length. Names that merely begin like a device stay.
TEST(ToLongPath, DeviceNamesGetTheLiteralForm)
{
    const std::wstring literal[] = {
        L"C:\\dir\\nul.txt", L"C:\\AUX", L"C:\\dir\\CON", L"C:\\dir\\prn.TXT", L"C:\\dir\\com1.log",
        L"C:\\dir\\LPT9", L"C:\\dir\\COM0.txt", L"C:\\dir\\nul .txt", L"C:\\dir\\conout$", L"C:\\aux\\inside.txt",
    };
    for (const std::wstring& name : literal)
        EXPECT_EQ(ToLongPath(name), L"\\\\?\\" + name);
    EXPECT_EQ(ToLongPath(L"\\\\srv\\share\\Con.txt"), L"\\\\?\\UNC\\srv\\share\\Con.txt");
    EXPECT_EQ(ToLongPath(L"C:/dir/./sub/../nul.txt"), L"\\\\?\\C:\\dir\\nul.txt");
    for (const wchar_t* name : {L"C:\\dir\\COM10.txt", L"C:\\dir\\console.txt", L"C:\\dir\\auxiliary", L"C:\\dir\\LPT10",
                                L"C:\\dir\\nul_x", L"nul.txt", L"dir\\aux"})
        EXPECT_EQ(ToLongPath(name), name);
}

// Windows drops the trailing dots and blanks of a part, so that such a name leads to another
// file or to none; in the "\\?\" form it names its own. "." and ".." are no such parts.
TEST(ToLongPath, TrailingDotsAndBlanksGetTheLiteralForm)
{
    for (const wchar_t* name : {L"C:\\dir\\dotted.", L"C:\\dir\\blank ", L"C:\\folder.\\inside.txt",
                                L"C:\\folder \\inside.txt", L"C:\\dir\\two..", L"C:\\dir\\...x."})
        EXPECT_EQ(ToLongPath(name), std::wstring(L"\\\\?\\") + name);
    EXPECT_EQ(ToLongPath(L"C:\\dir\\.\\sub\\..\\last."), L"\\\\?\\C:\\dir\\last.");
    for (const wchar_t* name : {L"C:\\dir\\.\\file.txt", L"C:\\dir\\..\\file.txt", L"C:\\dir\\", L"C:\\.x", L"dotted."})
        EXPECT_EQ(ToLongPath(name), name);
}

// A file named as a device, or with a trailing dot or blank, is made and read as itself.
TEST(ToLongPath, AFileNamedAsADeviceIsAFile)
{
    OptionalWin32Entry::instance().resolve();
    wchar_t temp[MAX_PATH];
    ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
    const std::wstring dir = std::wstring(temp) + L"orbx-device-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(dir.c_str(), nullptr);
    for (const wchar_t* name : {L"nul.txt", L"AUX", L"COM1.log", L"dotted.", L"blank "}) {
        const std::wstring file = dir + L"\\" + name;
        HANDLE h = LongPathCreateFile(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE) << GetLastError();
        DWORD written = 0;
        EXPECT_TRUE(WriteFile(h, "seven b", 7, &written, nullptr));
        CloseHandle(h);
        WIN32_FIND_DATAW found{};
        HANDLE search = LongPathFindFirstFile(file.c_str(), &found);
        ASSERT_NE(search, INVALID_HANDLE_VALUE) << "no file " << std::string(file.begin(), file.end());
        FindClose(search);
        EXPECT_EQ(found.nFileSizeLow, 7u);
        h = LongPathCreateFile(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE) << GetLastError();
        char back[16] = {};
        DWORD read = 0;
        EXPECT_TRUE(ReadFile(h, back, sizeof back, &read, nullptr));
        CloseHandle(h);
        EXPECT_EQ(std::string(back, read), "seven b");
        EXPECT_TRUE(LongPathDeleteFile(file.c_str()));
    }
    RemoveDirectoryW(dir.c_str());
}

// The fallbacks when an optional entry point is missing.
TEST(FilePathFunctions, MissingEntryPointsFallBack)
{
    OptionalWin32Entry& e = OptionalWin32Entry::instance();
    e.resolve();
    OptionalWin32Entry saved = e;
    Ref<IString> name = Ref<IString>::adopt(CString_Impl::fromNarrow("C:\\windows", static_cast<std::uint32_t>(CodePage::Ansi), kToTerminator));
    WIN32_FILE_ATTRIBUTE_DATA info{};
    e.getFileAttributesExW = nullptr;
    EXPECT_TRUE(LongPathGetFileAttributesEx(name.get(), GetFileExInfoStandard, &info));
    e.getFileAttributesExA = nullptr;
    SetLastError(0);
    EXPECT_FALSE(LongPathGetFileAttributesEx(name.get(), GetFileExInfoStandard, &info));
    EXPECT_EQ(GetLastError(), 1u);
    e.createFile = nullptr;
    EXPECT_EQ(LongPathCreateFile(L"C:\\x", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
    e = saved;

    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::wstring file = std::wstring(temp) + L"orbx-pointer-" + std::to_wstring(GetCurrentProcessId());
    HANDLE h = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    for (bool withEx : {true, false}) {
        e.setFilePointerEx = withEx ? saved.setFilePointerEx : nullptr;
        e.getFileSizeEx = withEx ? saved.getFileSizeEx : nullptr;
        std::int64_t at = -1, size = -1;
        EXPECT_TRUE(FileSetPointer64(h, 5000, FILE_BEGIN));
        EXPECT_TRUE(FileGetPosition(h, &at));
        EXPECT_EQ(at, 5000);
        EXPECT_TRUE(FileGetSizeEx(h, &size));
        EXPECT_EQ(size, 0);
    }
    e = saved;
    CloseHandle(h);
}

TEST(FilePathFunctions, ModulePathVolumeConcatenationAndLibraries)
{
    OptionalWin32Entry::instance().resolve();
    Ref<IString> module = Ref<IString>::adopt(GetModuleFilePath(nullptr));
    ASSERT_TRUE(module);
    std::wstring m = module->GetW();
    EXPECT_EQ(m.substr(m.size() - 4), L".exe");

    Ref<IString> volume = Ref<IString>::adopt(GetVolumePathForFile(module.get()));
    ASSERT_TRUE(volume);
    std::wstring v = volume->GetW();
    EXPECT_EQ(m.rfind(v.substr(0, 2), 0), 0u) << "the module lies on that volume";
    EXPECT_EQ(v.back(), L'\\');

    Ref<IString> a = Ref<IString>::adopt(CString_Impl::fromWide(L"C:\\dir\\", static_cast<std::uint32_t>(CodePage::Ansi), -1));
    Ref<IString> b = Ref<IString>::adopt(CString_Impl::fromWide(L"\u00e9.iso", static_cast<std::uint32_t>(CodePage::Ansi), -1));
    Ref<IString> joined = Ref<IString>::adopt(ConcatStrings(a.get(), b.get()));
    ASSERT_TRUE(joined);
    EXPECT_EQ(std::wstring(joined->GetW()), L"C:\\dir\\\u00e9.iso");
    EXPECT_STREQ(joined->GetA(), "C:\\dir\\\xc3\xa9.iso");

    Ref<IString> kernel = Ref<IString>::adopt(CString_Impl::fromNarrow("kernel32.dll", static_cast<std::uint32_t>(CodePage::Ansi), kToTerminator));
    EXPECT_NE(LoadLibraryForString(kernel.get()), nullptr);
}

std::string pathOf(const char* uri)
{
    Ref<IString> u = Ref<IString>::adopt(CString_Impl::fromNarrow(uri, static_cast<std::uint32_t>(CodePage::Utf8), kToTerminator));
    Ref<IString> p = Ref<IString>::adopt(FileUriToPath(u.get()));
    if (!p)
        return "<null>";
    Ref<IString> utf8 = Ref<IString>::adopt(CString_Impl::fromWide(p->GetW(), static_cast<std::uint32_t>(CodePage::Utf8), -1));
    return utf8->GetA();
}

TEST(FileUriToPath, PathsOfFileUrisAndNullForOthers)
{
    struct Case {
        const char* uri;
        const char* path;
    } cases[] = {
        {"file:///C:/My%20Files/a.txt", "C:\\My Files\\a.txt"},
        {"FILE:///c:/x", "c:\\x"},
        {"file://server/share/b.iso", "\\\\server\\share\\b.iso"},
        {"file:C:/x", ""},
        {"file:///C:/%c3%a9.iso", "C:\\\xc3\xa9.iso"},
        // Bytes that are no UTF-8 are read in the ANSI code page.
        {"file:///C:/caf%e9.iso", "C:\\caf\xc3\xa9.iso"},
        {"file:///C:/%f0%9f%98%80.iso", "C:\\\xf0\x9f\x98\x80.iso"},
        {"file:///C:/a%00b.iso", "C:\\a"},
        {"file:///C:/a.iso?x=1", "C:\\a.iso"},
        {"file://user@server:8080/share/%41.iso", "\\\\server\\share\\A.iso"},
        {"http://x/y", "<null>"},
        {"filex:///C:/a", "<null>"},
        {"C:\\a.iso", "<null>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pathOf(c.uri), c.path) << c.uri;
}

std::string produce(std::int32_t (*f)(const char*, char*), const char* text)
{
    std::int32_t n = f(text, nullptr);
    if (n == 0)
        return "<none>";
    std::string s(std::size_t(n), '?');
    EXPECT_EQ(f(text, s.data()), n);
    EXPECT_EQ(s.back(), '\0');
    s.pop_back();
    return s;
}

TEST(UrlFunctions, EscapingAndUnescaping)
{
    EXPECT_EQ(UrlEscape("a b/c", nullptr), 10);
    EXPECT_EQ(produce(UrlEscape, "a b/c"), "a%20b%2fc");
    EXPECT_EQ(produce(UrlEscapePath, "a b/c"), "a%20b/c");
    EXPECT_EQ(produce(UrlEscapePath, "a\\b"), "a/b");
    EXPECT_EQ(produce(UrlEscape, "\xc3\xa9\n"), "%c3%a9%0a");
    EXPECT_EQ(produce(UrlUnescape, "%41%4a%zz"), std::string("AJ\0", 3));
    // A '%' at the very end must not read past the terminator.
    EXPECT_EQ(produce(UrlUnescape, "ab%4"), "ab%4");
    EXPECT_EQ(produce(UrlUnescape, "ab%"), "ab%");
}

TEST(UrlFunctions, SplittingIntoParts)
{
    struct Case {
        std::int32_t (*f)(const char*, char*);
        const char* text;
        const char* want;
    } cases[] = {
        {UrlGetHost, "mmcdisc://user@1/2/3/", "1"},
        {UrlGetHost, "mmcdisc:/1/2/3/", "<none>"},
        {UrlGetHost, "http://h:80/p", "h"},
        {UrlGetFileName, "file:///C:/dir/name.iso?x", "name.iso"},
        {UrlGetDirectory, "file:///C:/dir/name.iso?x", "C:/dir/"},
        {UrlGetPath, "file:///C:/dir/name.iso?x", "C:/dir/name.iso"},
        {UrlGetScheme, "embobj:file:///a", "embobj"},
        {UrlGetScheme, "noscheme", "<none>"},
        {UrlGetPath, "x:y", "<none>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(produce(c.f, c.text), c.want) << c.text;
    EXPECT_STREQ(UrlFindPath("embobj://host/a/b"), "a/b");
    const char* plain = "no/colon";
    EXPECT_EQ(UrlFindPath(plain), plain);
    EXPECT_EQ(UrlFindPath("x:y"), nullptr);
}

// Only equal schemes match: a drive letter is no scheme of any name that begins with it.
TEST(UrlFunctions, HasSchemeMatchesOnlyEqualSchemes)
{
    struct Case {
        const char* text;
        const char* scheme;
        bool match;
    } cases[] = {
        {"FILE:///x", "file", true},
        {"mmcdisc:/1/0/0/", "mmcdisc", true},
        {"c:\\x", "cdda", false},
        {"m:/x", "mmcdisc", false},
        {"mmcdiscx:/1", "mmcdisc", false},
        {"no colon", "no colon", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UrlHasScheme(c.text, c.scheme), c.match) << c.text << " / " << c.scheme;
}

TEST(UrlFunctions, Build)
{
    auto build = [](const char* scheme, const char* user, const char* password, const char* host, const char* path) {
        std::string s(std::size_t(UrlBuild(scheme, user, password, host, nullptr, path, nullptr)), '?');
        UrlBuild(scheme, user, password, host, nullptr, path, s.data());
        s.pop_back();
        return s;
    };
    EXPECT_EQ(build("file", nullptr, nullptr, nullptr, "C:\\dir\\a b"), "file:///C:/dir/a%20b");
    EXPECT_EQ(build("ftp", "u", nullptr, "h", nullptr), "ftp://u@h/");
}

} // namespace
