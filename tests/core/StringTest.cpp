// String objects in both forms, and the 16-bit string routines.
#include "core/CString_Impl.h"
#include "core/CodePage.h"
#include "orbx/Ref.h"
#include "core/StringConversion.h"
#include "core/u16string.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

using namespace orbx;

namespace {

Ref<IString> narrow(const char* text, std::uint32_t codePage, std::uint32_t length = kToTerminator)
{
    return Ref<IString>::adopt(CString_Impl::fromNarrow(text, codePage, length));
}

TEST(StringObject, NarrowTextKeepsItsBytesAndGainsAWideForm)
{
    struct { const char* text; std::uint32_t codePage; const wchar_t* wide; std::uint32_t length; } cases[] = {
        {"", 0, L"", 0},
        {"abc", 0, L"abc", 3},
        {"\xC3\xA9", 65001, L"\u00e9", 1},
        // Fewer units than bytes: the wide form must end where the units do.
        {"a\xE2\x82\xAC", 65001, L"a\u20ac", 2},
        {"\xF0\x9F\x98\x80!", 65001, L"\U0001F600!", 3},
        {"\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC", 65001,
         L"\u20ac\u20ac\u20ac\u20ac\u20ac\u20ac", 6},
        // A code page the system does not know converts with the ANSI code page.
        {"abc", 12345, L"abc", 3},
    };
    for (auto& c : cases) {
        Ref<IString> s = narrow(c.text, c.codePage);
        ASSERT_TRUE(s);
        EXPECT_STREQ(s->GetA(), c.text);
        EXPECT_STREQ(s->GetW(), c.wide);
        EXPECT_EQ(s->GetLength(), c.length);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(s->GetW()) % alignof(wchar_t), 0u);
    }
}

TEST(StringObject, LengthLimitsTheNarrowText)
{
    Ref<IString> s = narrow("abcdef", 0, 3);
    EXPECT_STREQ(s->GetA(), "abc");
    EXPECT_STREQ(s->GetW(), L"abc");
}

TEST(StringObject, WideTextGainsANarrowForm)
{
    Ref<IString> utf8 = Ref<IString>::adopt(CString_Impl::fromWide(L"a\u00e9", 65001, -1));
    EXPECT_STREQ(utf8->GetA(), "a\xC3\xA9");
    EXPECT_EQ(utf8->GetLength(), 2u);
    Ref<IString> cut = Ref<IString>::adopt(CString_Impl::fromWide(L"abcdef", 0, 2));
    EXPECT_STREQ(cut->GetA(), "ab");
    EXPECT_STREQ(cut->GetW(), L"ab");
}

// What the system's conversions give, with the maker's fallback to the ANSI code page.
std::wstring systemWide(const std::string& narrow, std::uint32_t codePage)
{
    if (narrow.empty())
        return {};
    int n = MultiByteToWideChar(codePage, 0, narrow.data(), int(narrow.size()), nullptr, 0);
    if (n == 0)
        codePage = CP_ACP, n = MultiByteToWideChar(codePage, 0, narrow.data(), int(narrow.size()), nullptr, 0);
    std::wstring wide(std::size_t(n), L'\0');
    MultiByteToWideChar(codePage, 0, narrow.data(), int(narrow.size()), wide.data(), n);
    return wide;
}

std::string systemNarrow(const std::wstring& wide, std::uint32_t codePage)
{
    if (wide.empty())
        return {};
    int n = WideCharToMultiByte(codePage, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
    if (n == 0)
        codePage = CP_ACP, n = WideCharToMultiByte(codePage, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string narrow(std::size_t(n), '\0');
    WideCharToMultiByte(codePage, 0, wide.data(), int(wide.size()), narrow.data(), n, nullptr, nullptr);
    return narrow;
}

// Plain ASCII skips the system's conversions in the code pages that keep it; every text in
// every code page must still carry what the conversions give, to the last unit.
TEST(StringObject, BothFormsAreWhatTheSystemConvertsForAnyTextAndCodePage)
{
    const std::string longAscii(300, 'n');
    const std::string narrows[] = {
        "",
        "File with a long descriptive name 12345 of folder 123.dat",
        longAscii,
        longAscii + "\xC3\xA9",    // one high byte at the end
        "\xE9t\xE9",               // é in the ANSI code page, not UTF-8
        "d\xC3\xA9j\xC3\xA0 vu",
        std::string("a\0b", 3),
        "a+-b+AGEAYgBj-",          // UTF-7 reads the + runs
    };
    const std::wstring wides[] = {
        L"",
        L"File with a long descriptive name 12345 of folder 123.dat",
        std::wstring(300, L'n'),
        std::wstring(300, L'n') + L"\u00e9",
        L"\u65e5\u672c\u8a9e.txt",
        std::wstring(L"a\0b", 3),
        L"a+b",
        std::wstring(1, wchar_t(0xD800)) + L"x",  // an unpaired surrogate
    };
    for (std::uint32_t codePage : {0u, 65001u, 1252u, 65000u, 12345u}) {
        for (const std::string& n : narrows) {
            Ref<IString> s = narrow(n.data(), codePage, std::uint32_t(n.size()));
            ASSERT_TRUE(s);
            EXPECT_EQ(std::string(s->GetA(), n.size() + 1), n + '\0') << "code page " << codePage;
            const std::wstring want = systemWide(n, codePage);
            EXPECT_EQ(s->GetLength(), want.size()) << n << ", code page " << codePage;
            EXPECT_EQ(std::wstring(s->GetW(), want.size() + 1), want + L'\0') << n << ", code page " << codePage;
        }
        for (const std::wstring& w : wides) {
            Ref<IString> s = Ref<IString>::adopt(CString_Impl::fromWide(w.data(), codePage, std::int32_t(w.size())));
            ASSERT_TRUE(s);
            EXPECT_EQ(s->GetLength(), w.size());
            EXPECT_EQ(std::wstring(s->GetW(), w.size() + 1), w + L'\0') << "code page " << codePage;
            const std::string want = systemNarrow(w, codePage);
            EXPECT_EQ(std::string(s->GetA(), want.size() + 1), want + '\0') << w.size() << " units, code page " << codePage;
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(s->GetW()) % alignof(wchar_t), 0u);
        }
    }
}

TEST(U16Routines, CopyAndAppendWithLimits)
{
    wchar_t buffer[8];
    std::wmemset(buffer, L'#', 8);
    u16strncpy(buffer, L"ab", 5);
    EXPECT_EQ(std::wstring(buffer, 6), std::wstring(L"ab\0\0\0#", 6)) << "exactly n units, zeros after the source";
    std::wmemset(buffer, L'#', 8);
    u16strncpy(buffer, L"abc", 0);
    EXPECT_EQ(buffer[0], L'#');

    wchar_t cat[8] = L"ab";
    std::wmemset(cat + 3, L'#', 5);
    u16strncat(cat, L"cdefg", 3);
    EXPECT_STREQ(cat, L"abcde") << "cut at n units and terminated";
    u16strncat(cat, L"x", 5);
    EXPECT_STREQ(cat, L"abcdex");
}

TEST(U16Routines, ComparisonsOnUnsignedUnits)
{
    EXPECT_LT(u16stricmp(L"abc", L"ABD"), 0);
    EXPECT_EQ(u16stricmp(L"abc", L"ABC"), 0);
    EXPECT_NE(u16stricmp(L"\u00e4", L"\u00c4"), 0) << "only ASCII letters fold";
    EXPECT_GT(u16strcmp(L"\uFFFF", L"a"), 0);
    EXPECT_EQ(u16strncmp(L"abX", L"abY", 2), 0);
    EXPECT_EQ(u16strncmp(L"a", L"b", 0), 0);
    EXPECT_EQ(u16strnicmp(L"abX", L"ABy", 2), 0);
    EXPECT_LT(u16strcmp(L"ab", L"abc"), 0);
}

TEST(U16Routines, Searches)
{
    const wchar_t* s = L"a/b/c";
    EXPECT_EQ(u16strchr(s, L'/'), s + 1);
    EXPECT_EQ(u16strrchr(s, L'/'), s + 3);
    EXPECT_EQ(u16strchr(s, 0), nullptr);
    EXPECT_EQ(u16strstr(s, L"b/"), s + 2);
    EXPECT_EQ(u16strstr(s, L""), s);
    EXPECT_EQ(u16strstr(s, L"x"), nullptr);
    EXPECT_EQ(u16strpbrk(s, L"cb"), s + 2);
    EXPECT_EQ(u16strcspn(s, L"xy"), 5u);
    wchar_t* d = u16strdup(s);
    EXPECT_STREQ(d, s);
    std::free(d);
}

TEST(U16Routines, TokensSkipRunsOfDelimiters)
{
    wchar_t text[] = L",a,,b,";
    wchar_t* context = nullptr;
    wchar_t* t = u16strtok(text, L",", &context);
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t, L"a");
    t = u16strtok(nullptr, L",", &context);
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t, L"b");
    EXPECT_EQ(u16strtok(nullptr, L",", &context), nullptr);
    EXPECT_EQ(u16strtok(nullptr, L",", &context), nullptr);
}

struct Split {
    wchar_t drive[8], dir[32], fname[32], ext[16];
    bool ok;
    explicit Split(const wchar_t* path)
    {
        ok = u16splitpath(path, {drive, 8}, {dir, 32}, {fname, 32}, {ext, 16});
    }
};

TEST(U16Routines, SplitPath)
{
    Split a(L"C:\\dir\\sub\\name.tar.gz");
    EXPECT_TRUE(a.ok);
    EXPECT_STREQ(a.drive, L"C:");
    EXPECT_STREQ(a.dir, L"\\dir\\sub\\");
    EXPECT_STREQ(a.fname, L"name.tar");
    EXPECT_STREQ(a.ext, L".gz");
    Split b(L"dir.x/file");
    EXPECT_STREQ(b.drive, L"");
    EXPECT_STREQ(b.dir, L"dir.x/");
    EXPECT_STREQ(b.fname, L"file");
    EXPECT_STREQ(b.ext, L"");
}

TEST(U16Routines, SplitPathNeverWritesBeyondAPart)
{
    wchar_t fname[5];
    wchar_t ext[4];
    std::wmemset(fname, L'#', 5);
    EXPECT_FALSE(u16splitpath(L"C:\\folder\\longname.text", {nullptr, 0}, {nullptr, 0}, {fname, 4}, {ext, 4}));
    EXPECT_STREQ(fname, L"lon");
    EXPECT_EQ(fname[4], L'#');
    EXPECT_STREQ(ext, L".te");
}

} // namespace

namespace {

TEST(StringConversion, AllocatedConversionsRoundTrip)
{
    std::uint32_t bytes = 0;
    char* utf8 = Utf16ToUtf8Alloc(L"a\u00e9\u20ac", -1, &bytes);
    ASSERT_NE(utf8, nullptr);
    EXPECT_STREQ(utf8, "a\xC3\xA9\xE2\x82\xAC");
    EXPECT_EQ(bytes, 6u);
    std::uint32_t units = 0;
    wchar_t* wide = Utf8ToUtf16Alloc(utf8, -1, &units);
    ASSERT_NE(wide, nullptr);
    EXPECT_STREQ(wide, L"a\u00e9\u20ac");
    EXPECT_EQ(units, 3u);
    std::free(utf8);
    std::free(wide);
}

TEST(StringConversion, WideToMultiByteRefusesMissingBuffers)
{
    char out[8] = "xxxxxxx";
    EXPECT_EQ(WideToMultiByte(nullptr, L"a", 8, 0), nullptr);
    EXPECT_EQ(WideToMultiByte(out, nullptr, 8, 0), nullptr);
    EXPECT_EQ(WideToMultiByte(out, L"abc", 8, 65001), out);
    EXPECT_STREQ(out, "abc");
    EXPECT_EQ(WideToMultiByte(out, L"far too long", 4, 65001), nullptr) << "it does not fit";
}

} // namespace
