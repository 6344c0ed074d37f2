/*
 * Checks how long or invalid file names are turned into ISO, Joliet and UDF short names, and how
 * converters and namespaces build on this. The first tests call the name functions directly; the
 * later ones go through converter objects, whose flags choose the naming rules. Hash characters
 * are matched by pattern instead of by value, so the tests fix the shape and length of a name but
 * not the hash itself. A namespace remembers the names it gave out, while ConvertName starts
 * afresh each time.
 */
#include "FsTestSupport.h"

#include "orbx/FilesystemExports.h"
#include "orbx/IDataComponentNameConverter.h"
#include "orbx/IDataComponentNamespace.h"
#include "fs/ShortNames.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <regex>

using namespace orbx;
using namespace orbx::shortnames;
using fstest::take;
using fstest::takeW;
using fstest::wstr;

namespace {

std::string iso(const wchar_t* name, bool isDirectory = false)
{
    return IsoShortName(name, std::wcslen(name), isDirectory);
}

// Makes a new converter for every call, so no state passes from one conversion to the next. The
// temporary string from wstr lives until the end of the full expression, and so outlasts
// ConvertName.
std::wstring converted(std::uint32_t flags, const std::wstring& name, bool unique, bool isFile = true)
{
    Ref<IDataComponentNameConverter> c = Ref<IDataComponentNameConverter>::adopt(
        unique ? ORBX_CreateNameConverterUnique(flags) : ORBX_CreateNameConverterStandard(flags));
    return takeW(c->ConvertName(wstr(name).get(), isFile));
}

// regex_match has to match the whole string, so these patterns also fix the length of a name.
bool matches(const std::string& s, const char* pattern) { return std::regex_match(s, std::regex(pattern)); }
bool matches(const std::wstring& s, const wchar_t* pattern) { return std::regex_match(s, std::wregex(pattern)); }

TEST(ShortNames, IsoNamesKeepValidOnesAndHashTheRest)
{
    EXPECT_EQ(iso(L"README.TXT"), "README.TXT");
    EXPECT_EQ(iso(L"A_1"), "A_1");
    // Lower case makes the name invalid, so it is not just raised to upper case: the base becomes
    // four characters of the name and four of hash, and the extension follows in upper case.
    EXPECT_TRUE(matches(iso(L"readme.txt"), "READ[0-9A-Z_]{4}\\.TXT")) << iso(L"readme.txt");
    // Only the first four units count, and the space among them is skipped.
    EXPECT_TRUE(matches(iso(L"My Documents Folder"), "MYD[0-9A-Z_]{4}")) << iso(L"My Documents Folder");
    // A directory keeps no extension; a leading dot is no extension and is skipped.
    EXPECT_TRUE(matches(iso(L"my.dir", true), "MY_D[0-9A-Z_]{4}")) << iso(L"my.dir", true);
    EXPECT_TRUE(matches(iso(L".profile"), "PRO[0-9A-Z_]{4}")) << iso(L".profile");
    // Invalid units become one '_', never two.
    EXPECT_TRUE(matches(iso(L"a**b.t*x"), "A_B[0-9A-Z_]{4}\\.T_X")) << iso(L"a**b.t*x");
    // U+3000 is replaced like an invalid unit, unlike the plain space above, which is dropped; the
    // two of them share one '_'.
    EXPECT_TRUE(matches(iso(L"\u3000\u3000"), "_[0-9A-Z_]{4}")) << "only space separators";
}

TEST(ShortNames, CaseDoesNotChangeTheHash)
{
    EXPECT_EQ(NameHash(L"ReadMe.txt", 10), NameHash(L"README.TXT", 10));
    // The folding of case also covers letters outside ASCII.
    EXPECT_EQ(NameHash(L"\u00e9t\u00e9", 3), NameHash(L"\u00c9T\u00c9", 3));
    EXPECT_NE(NameHash(L"readme.txt", 10), NameHash(L"readme.txu", 10));
    // Both names hold lower-case letters, so both are hashed. README.TXT would not do here, as it
    // is valid and is kept without a hash.
    EXPECT_EQ(iso(L"readme.txt"), iso(L"README.txt"));
}

TEST(ShortNames, JolietNamesUpTo64UnitsStayWhole)
{
    // 60 units and the 4 of the extension make exactly 64, the longest name that is kept. One more
    // unit forces the short form: 51 units of the base, '-', 8 of hash and 4 of extension, again
    // 64.
    const std::wstring valid = std::wstring(60, L'v') + L".txt";
    EXPECT_EQ(JolietShortName(valid.data(), valid.size()), valid);
    const std::wstring longer = std::wstring(61, L'v') + L".txt";
    const std::wstring shortened = JolietShortName(longer.data(), longer.size());
    EXPECT_EQ(shortened.size(), 64u);
    EXPECT_TRUE(matches(shortened, (std::wstring(51, L'v') + L"-[0-9A-Z_\\-]{8}\\.txt").c_str()));
    // An invalid unit alone brings in the hash, even in a name far below 64 units.
    const std::wstring bad = L"a:b.txt";
    EXPECT_TRUE(matches(JolietShortName(bad.data(), bad.size()), L"a_b-[0-9A-Z_\\-]{8}\\.txt"));
    // An extension of 56 units or more still leaves a result of 64.
    const std::wstring hugeExtension = L"x." + std::wstring(70, L'e');
    EXPECT_LE(JolietShortName(hugeExtension.data(), hugeExtension.size()).size(), 64u);
}

TEST(ShortNames, UdfNamesTakeTheCounter)
{
    const std::wstring name = L"Report 2024.pdf";
    // With a counter of 0 a name that fits is kept. Any other counter used here adds a hash, and
    // the counter goes into it, so 1 and 2 give different names for the same input.
    EXPECT_EQ(UdfShortName(name.data(), name.size(), 8, 0), name);
    const std::wstring counted = UdfShortName(name.data(), name.size(), 8, 1);
    EXPECT_TRUE(matches(counted, L"Report 2024-[0-9A-Z_\\-]{8}\\.pdf")) << counted.size();
    EXPECT_NE(counted, UdfShortName(name.data(), name.size(), 8, 2));
    // The third argument, 8 or 16, sets the room for a name. These 134 units stay whole with 8,
    // but with 16 they are cut to 127, half of the 254 allowed below.
    const std::wstring tooLong = std::wstring(130, L'u') + L".bin";
    EXPECT_EQ(UdfShortName(tooLong.data(), tooLong.size(), 8, 0), tooLong);
    EXPECT_EQ(UdfShortName(tooLong.data(), tooLong.size(), 16, 0).size(), 127u);
    const std::wstring hugeExtension = L"x." + std::wstring(250, L'e');
    EXPECT_LE(UdfShortName(hugeExtension.data(), hugeExtension.size(), 8, 1).size(), 254u);
}

// A shortened UDF name ends its base and its extension between characters, never inside the
// surrogate pair of one beyond the BMP.
TEST(ShortNames, ShortenedUdfNamesKeepSurrogatePairsWhole)
{
    std::wstring pairs;
    for (int i = 0; i < 70; ++i)
        pairs += L"\xD83D\xDE00";
    // The names have 141, 145 and 131 units, all above the limit of 127. The single letter in
    // front puts the pairs of the first two at odd positions, so a cut after an even number of
    // units would split one. The third has its pairs in the extension; taking 2 * 64 units keeps
    // 64 whole pairs.
    const std::wstring names[] = {L"a" + pairs, L"b" + pairs + L".txt", L"c." + pairs.substr(0, 2 * 64) + L"z"};
    for (const std::wstring& name : names) {
        const std::wstring out = UdfShortName(name.data(), name.size(), 16, 0);
        SCOPED_TRACE(out.size());
        EXPECT_LE(out.size(), 127u);
        ASSERT_NE(out.find(L'-'), std::wstring::npos);
        // Looks at both halves: a high one needs a low one after it, and a low one needs a high
        // one before it. A cut pair is found whichever half was left over.
        for (std::size_t k = 0; k < out.size(); ++k) {
            const bool high = out[k] >= 0xD800 && out[k] <= 0xDBFF, low = out[k] >= 0xDC00 && out[k] <= 0xDFFF;
            if (high) {
                EXPECT_TRUE(k + 1 < out.size() && out[k + 1] >= 0xDC00 && out[k + 1] <= 0xDFFF) << k;
            }
            if (low) {
                EXPECT_TRUE(k > 0 && out[k - 1] >= 0xD800 && out[k - 1] <= 0xDBFF) << k;
            }
        }
    }
}

TEST(DataComponentNameConverter, NamespacesMakeUniqueNamesWithoutVersion)
{
    Ref<IDataComponentNameConverter> c = Ref<IDataComponentNameConverter>::adopt(ORBX_CreateNameConverterStandard(0x01));
    Ref<IDataComponentNamespace> one = Ref<IDataComponentNamespace>::adopt(c->CreateNamespace());
    Ref<IDataComponentNamespace> two = Ref<IDataComponentNamespace>::adopt(c->CreateNamespace());
    ASSERT_TRUE(one && two);
    EXPECT_EQ(take(one->MakeName(wstr(L"file.txt").get(), true)), "FILE.TXT");
    // Names that differ only in case collide after conversion, and the second gets a number before
    // its extension.
    EXPECT_EQ(take(one->MakeName(wstr(L"FILE.TXT").get(), true)), "FILE2.TXT");
    // The second namespace has not seen the name, so it is still free there. A name that was only
    // reserved counts as taken too, as NOTES2.TXT shows.
    EXPECT_EQ(take(two->MakeName(wstr(L"file.txt").get(), true)), "FILE.TXT");
    two->Reserve(wstr(L"NOTES.TXT").get());
    EXPECT_EQ(take(two->MakeName(wstr(L"notes.txt").get(), true)), "NOTES2.TXT");
    // Every ConvertName starts from an empty namespace.
    EXPECT_EQ(converted(0x01, L"file.txt", false), L"FILE.TXT");
    EXPECT_EQ(converted(0x01, L"file.txt", false), L"FILE.TXT");
}

// The rows show that flags work together: 0x08 keeps the quotes, 0x10 alone gives upper case
// without spaces, and the two combined keep the case but replace the quotes.
TEST(DataComponentNameConverter, FlagsChooseTheFileSystem)
{
    struct Case {
        std::uint32_t flags;
        bool unique;
        std::wstring name;
        std::wstring expected;  // a pattern for the unique converter
    } cases[] = {
        {0x18, false, L"say \"hi\".txt", L"say _hi_.txt"},
        {0x08, false, L"say \"hi\".txt", L"say \"hi\".txt"},
        {0x10, false, L"say hi.txt", L"SAY_HI.TXT"},
        {0x04, false, L"My File.txt", L"MY FILE.TXT"},
        {0x02, false, L"a rather long name.text", L"A_RATHER_LONG_NAME.TEXT"},
        {0x1F80 | 0x18, false, std::wstring(100, L'u') + L".txt", std::wstring(100, L'u') + L".txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(converted(c.flags, c.name, c.unique), c.expected);
    }
    // The unique converter takes Joliet short names for the same flags that give UDF names.
    const std::wstring hundred = std::wstring(100, L'u') + L".txt";
    const std::wstring joliet = converted(0x1F80 | 0x18, hundred, true);
    EXPECT_EQ(joliet.size(), 64u);
    EXPECT_TRUE(matches(joliet, L"u+-[0-9A-Z_\\-]{8}\\.txt"));
    EXPECT_EQ(converted(0x1F80, hundred, true), hundred);
    EXPECT_TRUE(matches(converted(0x01, L"readme.txt", true), L"READ[0-9A-Z_]{4}\\.TXT"));
}

TEST(DataComponentNameConverter, NoFileSystemGivesNothing)
{
    // Creating the converter succeeds even for flags that choose no file system. Callers learn of
    // it only from the null that ConvertName and CreateNamespace answer.
    for (bool unique : {false, true}) {
        Ref<IDataComponentNameConverter> c = Ref<IDataComponentNameConverter>::adopt(
            unique ? ORBX_CreateNameConverterUnique(0xFFFFFFFF) : ORBX_CreateNameConverterStandard(0xFFFFFFFF));
        ASSERT_TRUE(c);
        EXPECT_EQ(c->ConvertName(wstr(L"a.txt").get(), true), nullptr);
        EXPECT_EQ(c->CreateNamespace(), nullptr);
    }
    Ref<IDataComponentNameConverter> unique = Ref<IDataComponentNameConverter>::adopt(ORBX_CreateNameConverterUnique(0x01));
    // The unique converter offers no namespace even with flags that it can convert by. An empty
    // name gives null, not an empty string.
    EXPECT_EQ(unique->CreateNamespace(), nullptr);
    EXPECT_EQ(unique->ConvertName(wstr(L"").get(), true), nullptr);
}

} // namespace
