#include "FsTestSupport.h"

#include "fs/CISOFilesystem.h"
#include "orbx/FilesystemExports.h"
#include "orbx/INameConverter.h"
#include "orbx/INameConverterFactory.h"
#include "fs/NamePipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <set>
#include <string>

using namespace orbx;
using fstest::str;
using fstest::take;
using fstest::takeW;
using fstest::wstr;

namespace {

enum class Kind { Level1, Level2, Romeo, Joliet, JolietRestricted, Udf, Null };

Ref<INameConverter> converter(Kind kind)
{
    Ref<CISOFilesystem> fs =
        Ref<CISOFilesystem>::adopt(static_cast<CISOFilesystem*>(ORBX_CreateIsoFilesystem(fstest::manager(), 0x19)));
    Ref<INameConverterFactory> factory;
    switch (kind) {
    case Kind::Level1: factory = Ref<INameConverterFactory>::adopt(fs->CreateLevel1NameConverterFactory()); break;
    case Kind::Level2: factory = Ref<INameConverterFactory>::adopt(fs->CreateLevel2NameConverterFactory()); break;
    case Kind::Romeo: factory = Ref<INameConverterFactory>::adopt(fs->CreateRomeoNameConverterFactory()); break;
    case Kind::Joliet: factory = Ref<INameConverterFactory>::adopt(fs->CreateJolietNameConverterFactory()); break;
    case Kind::JolietRestricted:
        factory = Ref<INameConverterFactory>::adopt(fs->CreateJolietRestrictedNameConverterFactory());
        break;
    case Kind::Udf: factory = Ref<INameConverterFactory>::adopt(fs->CreateUDFRestrictedNameConverterFactory()); break;
    case Kind::Null: factory = Ref<INameConverterFactory>::adopt(fs->CreateNullNameConverterFactory()); break;
    }
    return Ref<INameConverter>::adopt(factory->CreateNameConverter());
}

std::string convert(INameConverter* c, std::uint32_t key, const char* name, int mode = 0)
{
    return take(c->ConvertToString(key, str(name).get(), mode));
}

struct NarrowCase {
    Kind kind;
    const char* name;
    int mode;
    const char* expected;
};

TEST(NameConverter, NarrowIdentifiersFollowEachLevelsRules)
{
    const std::string longJpeg = std::string(35, 'x') + ".jpeg";
    const std::string longJpegExpected = std::string(27, 'X') + ".JPE;1";
    const NarrowCase cases[] = {
        {Kind::Level1, "readme", 0, "README.;1"},
        {Kind::Level1, "Photo.jpeg", 0, "PHOTO.JPG;1"},
        {Kind::Level1, "movie.MPEG", 0, "MOVIE.MPG;1"},
        {Kind::Level1, "a.b.c", 0, "A_B.C;1"},
        {Kind::Level1, "archive.tar.gz", 0, "ARCHIVE_.GZ;1"},
        {Kind::Level1, "My Folder.d", 1, "MY_FOLDE"},
        {Kind::Level1, "disc label long", 2, "DISC_LABEL_"},
        {Kind::Level2, longJpeg.c_str(), 0, longJpegExpected.c_str()},
        {Kind::Level2, "short name.text", 0, "SHORT_NAME.TEXT;1"},
        {Kind::Level2, "noextension", 0, "NOEXTENSION.;1"},
        {Kind::Romeo, "My File.txt", 0, "MY FILE.TXT"},
        {Kind::Romeo, " padded .txt", 0, "_PADDED .TXT"},
        {Kind::Romeo, "what?*.txt", 0, "WHAT__.TXT"},
        {Kind::Romeo, "dir.with.dots", 1, "DIR.WITH.DOTS"},
        {Kind::Null, "anything", 0, "DUMMY"},
    };
    for (const NarrowCase& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<INameConverter> conv = converter(c.kind);
        EXPECT_EQ(convert(conv.get(), 1, c.name, c.mode), c.expected);
    }
}

TEST(NameConverter, AccentedNarrowNamesLoseTheirAccents)
{
    if (!fstest::ansiIsWindows1252())
        GTEST_SKIP() << "the ANSI code page is not 1252";
    Ref<INameConverter> conv = converter(Kind::Level1);
    EXPECT_EQ(convert(conv.get(), 1, "na\xEFve.txt"), "NAIVE.TXT;1");
    EXPECT_EQ(convert(conv.get(), 2, "\xC5ngstr\xF6m.doc"), "ANGSTROM.DOC;1");
}

TEST(NameConverter, EqualTemplatesAreCountedUniqueAndKeysRemembered)
{
    Ref<INameConverter> conv = converter(Kind::Level1);
    EXPECT_EQ(convert(conv.get(), 1, "LONGFILE.TXT"), "LONGFILE.TXT;1");
    EXPECT_EQ(convert(conv.get(), 2, "longfile.txt"), "LONGFIL2.TXT;1");
    // A key answers what it was given, whatever name comes with it now.
    EXPECT_EQ(convert(conv.get(), 1, "other.bin"), "LONGFILE.TXT;1");

    // Twelve equal short names: a digit, then a second one once the first is spent.
    Ref<INameConverter> counted = converter(Kind::Level1);
    std::set<std::string> seen;
    std::vector<std::string> names;
    for (std::uint32_t key = 0; key < 12; ++key) {
        names.push_back(convert(counted.get(), key, "A.TXT"));
        EXPECT_TRUE(seen.insert(names.back()).second) << names.back();
    }
    EXPECT_EQ(names[0], "A.TXT;1");
    EXPECT_EQ(names[1], "A2.TXT;1");
    EXPECT_EQ(names[9], "A0.TXT;1");
    EXPECT_EQ(names[10], "A11.TXT;1");

    Ref<INameConverter> dirs = converter(Kind::Level1);
    EXPECT_EQ(convert(dirs.get(), 1, "DIR", 1), "DIR");
    EXPECT_EQ(convert(dirs.get(), 2, "dir", 1), "DIR2");
}

// Files and folders of one directory share one namespace, and readers compare identifiers
// without the version and the dot of an empty extension: a file and a folder whose templates
// differ only so must not both get it, whichever comes first, at any level and in Joliet.
TEST(NameConverter, AFileAndAFolderNeverShareAnIdentifierWithoutItsVersion)
{
    const auto key = [](std::string id) {
        if (id.size() >= 2 && id.compare(id.size() - 2, 2, ";1") == 0)
            id.resize(id.size() - 2);
        if (!id.empty() && id.back() == '.')
            id.pop_back();
        return id;
    };
    struct Case {
        Kind kind;
        const char* file;
        const char* folder;
    } cases[] = {
        {Kind::Level1, "documentation", "documents"},
        {Kind::Level1, "REPORT", "report"},
        {Kind::Level2, "a folder and a file of one name", "a folder and a file of one name"},
        {Kind::Romeo, "notes", "notes"},
    };
    for (const Case& c : cases)
        for (bool fileFirst : {true, false}) {
            Ref<INameConverter> conv = converter(c.kind);
            const std::string first = fileFirst ? convert(conv.get(), 1, c.file, 0) : convert(conv.get(), 1, c.folder, 1);
            const std::string second = fileFirst ? convert(conv.get(), 2, c.folder, 1) : convert(conv.get(), 2, c.file, 0);
            EXPECT_NE(key(first), key(second)) << c.file << " / " << c.folder << ": " << first << ", " << second;
        }
    Ref<INameConverter> joliet = converter(Kind::Joliet);
    const std::wstring file = takeW(joliet->ConvertToString(1, wstr(L"notes").get(), 0));
    const std::wstring folder = takeW(joliet->ConvertToString(2, wstr(L"notes.").get(), 1));
    EXPECT_EQ(file, L"notes.;1");
    EXPECT_NE(folder, L"notes");
    EXPECT_NE(folder, L"notes.");
    // A reserved file's name keeps a folder off it too.
    Ref<INameConverter> reserved = converter(Kind::Level1);
    reserved->ReserveName(str("DOCUMENT.").get());
    EXPECT_NE(convert(reserved.get(), 1, "documents", 1), "DOCUMENT");
}

TEST(NameConverter, ReservedNamesAreNeverHandedOut)
{
    Ref<INameConverter> conv = converter(Kind::Level1);
    conv->ReserveName(str("README.TXT").get());
    EXPECT_EQ(convert(conv.get(), 1, "readme.txt"), "README2.TXT;1");
    Ref<INameConverter> joliet = converter(Kind::Joliet);
    joliet->ReserveName(wstr(L"Notes.txt").get());
    EXPECT_EQ(takeW(joliet->ConvertToString(1, wstr(L"Notes.txt").get(), 0)), L"Notes2.txt;1");
}

TEST(NameConverter, JolietWritesBigEndianAndRecordsHostOrder)
{
    Ref<INameConverter> conv = converter(Kind::Joliet);
    Ref<IString> name = wstr(L"My File.txt");
    ASSERT_EQ(conv->GetConvertedLength(7, name.get(), 0), 26u);
    std::uint8_t out[26] = {};
    ASSERT_TRUE(conv->ConvertName(7, out, name.get(), 0));
    const std::uint8_t expected[26] = {0, 'M', 0, 'y', 0, ' ', 0, 'F', 0, 'i', 0, 'l', 0, 'e',
                                       0, '.', 0, 't', 0, 'x', 0, 't', 0, ';', 0, '1'};
    EXPECT_EQ(0, std::memcmp(out, expected, 26));
    EXPECT_EQ(takeW(conv->ConvertToString(7, name.get(), 0)), L"My File.txt;1");
    EXPECT_EQ(takeW(conv->ConvertToStringWithoutVersion(7, name.get(), 0)), L"My File.txt");
    EXPECT_EQ(takeW(conv->ConvertToString(8, wstr(L"Makefile").get(), 0)), L"Makefile.;1");
}

TEST(NameConverter, RestrictedJolietAndUdfRefuseMoreCharacters)
{
    const std::wstring quoted = L"say \"hi\" <now>|.txt";
    EXPECT_EQ(takeW(converter(Kind::Joliet)->ConvertToString(1, wstr(quoted).get(), 0)), L"say \"hi\" <now>|.txt;1");
    EXPECT_EQ(takeW(converter(Kind::JolietRestricted)->ConvertToString(1, wstr(quoted).get(), 0)),
              L"say _hi_ _now__.txt;1");
    EXPECT_EQ(takeW(converter(Kind::Udf)->ConvertToString(1, wstr(quoted).get(), 0)), L"say _hi_ _now__.txt;1");
    EXPECT_EQ(takeW(converter(Kind::Joliet)->ConvertToString(2, wstr(L" a:b ").get(), 1)), L"_a_b_");
}

TEST(NameConverter, LongUdfNamesConvertWhole)
{
    // 127 units: the whole UDF identifier, 129 with the version suffix.
    const std::wstring name = std::wstring(123, L'n') + L".txt";
    Ref<INameConverter> conv = converter(Kind::Udf);
    EXPECT_EQ(conv->GetConvertedLength(1, wstr(name).get(), 0), 2u * 129);
    EXPECT_EQ(takeW(conv->ConvertToStringWithoutVersion(1, wstr(name).get(), 0)), name);
    // Joliet keeps 64 units: 60 of the base, what remains of the extension.
    const std::wstring jolietName = std::wstring(70, L'j') + L".document";
    EXPECT_EQ(takeW(converter(Kind::Joliet)->ConvertToString(1, wstr(jolietName).get(), 0)),
              std::wstring(60, L'j') + L".doc;1");
}

// The counter's digits take the place of the base's own characters once the identifier is as
// long as the file system allows: ECMA-119's 30 characters of name and extension at Level 2,
// 64 Joliet units, 127 UDF units, 128 Romeo characters (the dot counted, ";1" not).
TEST(NameConverter, EqualNamesAtFullLengthStayWithinTheLimit)
{
    struct Case {
        Kind kind;
        std::wstring name;
        std::wstring second;  // the identifier of the second equal name, without ";1"
        std::size_t limit;
    } cases[] = {
        {Kind::Level2, std::wstring(40, L'x') + L".txt", std::wstring(26, L'X') + L"2.TXT", 31},
        {Kind::Level2, std::wstring(40, L'y'), std::wstring(29, L'Y') + L"2.", 31},
        {Kind::Romeo, std::wstring(130, L'r') + L".txt", std::wstring(123, L'R') + L"2.TXT", 128},
        {Kind::Joliet, std::wstring(59, L'j') + L".docx", std::wstring(58, L'j') + L"2.docx", 64},
        {Kind::Joliet, std::wstring(10, L'k') + L"." + std::wstring(53, L'e'),
         std::wstring(9, L'k') + L"2." + std::wstring(53, L'e'), 64},
        // No base at all: the extension gives up units once two digits fill the room.
        {Kind::Joliet, L"." + std::wstring(70, L'p'), L"2." + std::wstring(61, L'p'), 64},
        {Kind::Udf, std::wstring(123, L'n') + L".txt", std::wstring(122, L'n') + L"2.txt", 127},
        {Kind::Udf, std::wstring(100, L'u') + L"." + std::wstring(26, L'v'),
         std::wstring(99, L'u') + L"2." + std::wstring(26, L'v'), 127},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
        Ref<INameConverter> conv = converter(c.kind);
        const bool narrow = c.kind == Kind::Level2 || c.kind == Kind::Romeo;
        const std::string narrowName(c.name.begin(), c.name.end());
        Ref<IString> name = narrow ? str(narrowName.c_str()) : wstr(c.name);
        // Past a hundred equal names the counter needs a third digit.
        std::set<std::wstring> seen;
        for (std::uint32_t key = 0; key < 120; ++key) {
            std::wstring id;
            if (narrow) {
                const std::string n = take(conv->ConvertToStringWithoutVersion(key, name.get(), 0));
                id.assign(n.begin(), n.end());
            } else {
                id = takeW(conv->ConvertToStringWithoutVersion(key, name.get(), 0));
            }
            ASSERT_LE(id.size(), c.limit) << key << " " << std::string(id.begin(), id.end());
            EXPECT_TRUE(seen.insert(id).second) << key;
            if (key == 1) {
                EXPECT_EQ(id, c.second);
            }
        }
    }
}

// Joliet is UCS-2: a character beyond the BMP is one '_' there, and a unit of a broken pair
// too; UDF's 16-bit names hold the pair.
TEST(NameConverter, CharactersBeyondTheBmpAreOneUnderscoreInJolietAndWholeInUdf)
{
    const std::wstring grin = L"\xD83D\xDE00", disc = L"\xD83D\xDCBF";
    struct Case {
        std::wstring name;
        int mode;
        std::wstring joliet;
        std::wstring udf;
    } cases[] = {
        {L"smile " + grin + L".txt", 0, L"smile _.txt;1", L"smile " + grin + L".txt;1"},
        {L"folder " + disc, 1, L"folder _", L"folder " + disc},
        {disc + L" Backup", 2, L"_ Backup", disc + L" Backup"},
        {L"a\xD800" L"b.txt", 0, L"a_b.txt;1", L"a\xD800" L"b.txt;1"},
        {L"lone\xDC00.txt", 0, L"lone_.txt;1", L"lone\xDC00.txt;1"},
        // A pair is judged as one character against the 60-unit base: 40 pairs stay 40 '_'.
        {[&] { std::wstring n; for (int i = 0; i < 40; ++i) n += grin; return n + L".txt"; }(), 0,
         std::wstring(40, L'_') + L".txt;1", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Ref<INameConverter> joliet = converter(Kind::Joliet);
        EXPECT_EQ(joliet->GetConvertedLength(1, wstr(c.name).get(), c.mode), 2 * c.joliet.size());
        EXPECT_EQ(takeW(joliet->ConvertToString(1, wstr(c.name).get(), c.mode)), c.joliet);
        if (!c.udf.empty()) {
            EXPECT_EQ(takeW(converter(Kind::Udf)->ConvertToString(1, wstr(c.name).get(), c.mode)), c.udf);
        }
    }
    // A reserved name is judged in the same form as the names converted after it.
    Ref<INameConverter> joliet = converter(Kind::Joliet);
    joliet->ReserveName(wstr(grin + L".txt").get());
    EXPECT_EQ(takeW(joliet->ConvertToString(1, wstr(disc + L".txt").get(), 0)), L"_2.txt;1");
}

TEST(NameConverter, NullConverterAnswersDummyForEverything)
{
    Ref<INameConverter> conv = converter(Kind::Null);
    EXPECT_EQ(conv->GetConvertedLength(1, nullptr, 0), 8u);
    std::uint8_t out[8] = {};
    EXPECT_TRUE(conv->ConvertName(1, out, nullptr, 0));
    EXPECT_EQ(0, std::memcmp(out, "DUMMY", 5));
}

TEST(NameConverter, MissingNamesFailWithoutRecording)
{
    Ref<INameConverter> conv = converter(Kind::Level1);
    EXPECT_EQ(conv->GetConvertedLength(1, nullptr, 0), 0xFFFFFFFFu);
    std::uint8_t out[4];
    EXPECT_FALSE(conv->ConvertName(1, out, nullptr, 0));
    EXPECT_EQ(conv->ConvertToString(1, nullptr, 0), nullptr);
    EXPECT_EQ(convert(conv.get(), 1, "late"), "LATE.;1");
}

TEST(NamePipeline, CounterDigitsFillThePlaceholdersFromTheRight)
{
    using P = names::Pipeline<char>;
    const std::string one(1, char(names::kPlaceholder)), two(2, char(names::kPlaceholder)),
        three(3, char(names::kPlaceholder));
    struct Case {
        std::string tmpl;
        std::uint64_t counter;
        const char* expected;  // null: the counter does not fit
    } cases[] = {
        {one, 5, "5"}, {two, 5, "05"}, {three, 5, "_05"}, {two, 1, "_1"}, {one, 10, "0"},
        {one, 11, nullptr}, {two, 11, "11"}, {"AB", 1, "AB"}, {"AB", 2, nullptr}, {"X" + two + ".Y", 42, "X42.Y"},
    };
    for (const Case& c : cases) {
        std::optional<std::string> out = P::fillCounter(c.tmpl, c.counter, 8);
        if (c.expected) {
            ASSERT_TRUE(out.has_value()) << c.counter;
            EXPECT_EQ(*out, c.expected);
        } else {
            EXPECT_FALSE(out.has_value()) << c.counter;
        }
    }
    EXPECT_EQ(names::counterDigits(1), 0);
    EXPECT_EQ(names::counterDigits(2), 1);
    EXPECT_EQ(names::counterDigits(10), 1);
    EXPECT_EQ(names::counterDigits(11), 2);
    EXPECT_EQ(names::counterDigits(100), 2);
    EXPECT_EQ(names::counterDigits(101), 3);
    EXPECT_FALSE(P::fillCounter(std::string(12, char(names::kPlaceholder)), 1000000000000ull, 8).has_value())
        << "more digits than the base limit";
}

// A pipeline that goes on where the last search for a template stopped must give every name
// the identifier that a search from counter 1 gives, while names of the same templates in
// other modes, names reserved behind its back and templates that run out come between.
TEST(NamePipeline, ResumedSearchesGiveTheIdentifiersOfAFullSearch)
{
    struct Rules final : names::Pipeline<char>::Rules {
        std::string buildFileName(const std::string& name) override
        {
            const std::size_t dot = name.rfind('.');
            const std::string base = name.substr(0, std::min(dot, std::size_t(8)));
            return base + (dot == std::string::npos ? std::string(".") : name.substr(dot, 4)) + ";1";
        }
        char mapCharacter(char c, std::size_t, std::size_t) override { return names::isoFoldCharacter(std::uint8_t(c)); }
    } rules;
    const names::Limits level1{8, 12, 8, 11, 4, true, false}, tiny{2, 5, 2, 2, 2, true, false};
    for (const names::Limits* limits : {&level1, &tiny}) {
        std::set<std::string> usedFull, usedResumed;
        names::Pipeline<char>::ResumePoints points;
        names::Pipeline<char> full(*limits, rules, usedFull), resumed(*limits, rules, usedResumed, &points);
        int refused = 0;
        for (int i = 0; i < 1200; ++i) {
            // Files of one template, folders and labels of another that a file's may equal,
            // and now and then a name taken by a reservation.
            const std::string name = i % 3 == 2 ? "Folder " + std::to_string(i) : "File with a long name " + std::to_string(i) + ".dat";
            const names::Mode mode = i % 3 == 2 ? (i % 2 ? names::Mode::Directory : names::Mode::Label) : names::Mode::File;
            if (i % 97 == 0)
                for (const std::string& reserved :
                     {"FILE_W" + std::to_string(10 + i % 90) + ".DAT;1", "FILE_" + std::to_string(100 + i / 2) + ".DAT;1"}) {
                    usedFull.insert(names::usedKey(reserved, *limits));
                    usedResumed.insert(names::usedKey(reserved, *limits));
                }
            const std::optional<std::string> expected = full.convert(name, mode);
            const std::optional<std::string> got = resumed.convert(name, mode);
            ASSERT_EQ(got, expected) << "name " << i << " with limits " << limits->maxBase;
            if (!expected) {
                ++refused;
                continue;
            }
            ASSERT_TRUE(usedFull.insert(names::usedKey(*expected, *limits)).second) << *expected;
            usedResumed.insert(names::usedKey(*got, *limits));
        }
        if (limits == &tiny) {
            EXPECT_GT(refused, 0) << "the tiny limits run out of identifiers";
        }
    }
}

TEST(NameConverter, MaxLabelLengthFollowsTheFlags)
{
    const std::pair<std::int32_t, std::uint32_t> cases[] = {
        {0x18, 16}, {0x04, 32}, {0x01, 11}, {0x02, 16}, {0x80, 16}, {0, 16}, {0x05, 32}, {0x1001, 16}, {-1, 16},
    };
    for (auto [flags, expected] : cases)
        EXPECT_EQ(ORBX_GetMaxLabelLength(flags), expected) << flags;
}

} // namespace
