#include "tavu/CUTF16String.h"
#include "tavu/CUTF8String.h"
#include "tavu/CWCharString.h"
#include "tavu/String.h"
#include "tavu/emptyStrings.h"
#include "tavu/stringConv.h"

#include "stringPrinting.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace tavu;

namespace {

std::vector<std::uint8_t> bytesOf(const String& s)
{
    return std::vector<std::uint8_t>(s.data(), s.data() + s.byteLength());
}

std::vector<std::uint8_t> readFixture(const char* name)
{
    // The build passes a Linux path; under Wine it is reachable through drive Z:.
    std::ifstream in(std::string("Z:") + ORBX_SOURCE_DIR + "/tests/tavu/data/" + name, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST(StringTest, AbsentAndEmptyDiffer)
{
    String none;
    EXPECT_TRUE(none.isNull());
    EXPECT_TRUE(none.isEmpty());
    EXPECT_EQ(none.get(), getEmptyUTF8String().get());
    EXPECT_EQ(String(static_cast<IString*>(nullptr)).get(), getEmptyUTF8String().get());
    EXPECT_EQ(String(P<IString>()).get(), getEmptyUTF8String().get());

    String empty = String::emptyUTF8();
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_FALSE(empty.isNull());
    EXPECT_TRUE(empty->isInEncoding(EncodingIdUTF8));
    EXPECT_FALSE(String("").isNull());

    EXPECT_EQ(String(static_cast<const char*>(nullptr)).get(), getEmptyCPString().get());
    EXPECT_EQ(String(static_cast<const wchar_t*>(nullptr)).get(), getEmptyWCharString().get());
    EXPECT_EQ(String(static_cast<const std::uint32_t*>(nullptr)).get(), getEmptyUTF32String().get());
    EXPECT_TRUE(fromUTF8(nullptr).isNull());
    EXPECT_TRUE(fromLatin1(nullptr).isNull());
}

TEST(StringTest, LiteralsAreReferencedPointersCopied)
{
    static const char literal[] = "tavu";
    String a(literal);
    EXPECT_EQ(a.data(), reinterpret_cast<const std::uint8_t*>(literal));
    EXPECT_TRUE(a->isInEncoding(EncodingIdCodePage));
    EXPECT_TRUE(a->hasTerminatedBuffer());

    const char* pointer = literal;
    String b(pointer);
    EXPECT_NE(b.data(), reinterpret_cast<const std::uint8_t*>(literal));
    EXPECT_EQ(b, a);

    char buffer[8] = "abc";
    String c(buffer);
    buffer[0] = 'x';
    EXPECT_EQ(c, "abc");

    static const wchar_t wide[] = L"wide";
    String w(wide);
    EXPECT_EQ(w.data(), reinterpret_cast<const std::uint8_t*>(wide));
    EXPECT_TRUE(w->isInEncoding(EncodingIdUTF16));
    EXPECT_EQ(w.length(), 4);
    EXPECT_EQ(w, "wide");

    const std::uint32_t units[] = {0x41, 0x1F600, 0};
    String u(units);
    EXPECT_TRUE(u->isInEncoding(EncodingIdUTF32));
    EXPECT_EQ(u.length(), 2);
    EXPECT_EQ(u.byteLength(), 8);
}

TEST(StringTest, ValueSemantics)
{
    String a("ab");
    String b = a;
    EXPECT_EQ(a.get(), b.get());
    b += "c";
    EXPECT_EQ(a, "ab");
    EXPECT_EQ(b, "abc");
    b += L"\u20AC";
    b += String("d");
    EXPECT_EQ(b.length(), 5);
    EXPECT_EQ(b, L"abc\u20ACd");

    String moved = std::move(b);
    EXPECT_EQ(moved, L"abc\u20ACd");
    EXPECT_TRUE(b.isNull());  // NOLINT: the moved-from value is the null string

    EXPECT_EQ(String("x") + L"y" + "z", "xyz");
    EXPECT_EQ(L"<" + String("a") + ">", "<a>");
    EXPECT_EQ("<" + String("a"), "<a");
    EXPECT_TRUE(String("a") < String("b"));
    EXPECT_EQ(String("Hello World").substring(6, -1), "World");
    EXPECT_EQ(String("a-b-c").replaceAll("-", "+"), "a+b+c");
    EXPECT_EQ(String("a-b").replaceAll(String("-"), String("--")), "a--b");
    EXPECT_EQ(String(L"\u00C4B").mapCase(), L"\u00E4b");
}

TEST(StringTest, ConversionToAStorageEncoding)
{
    String wide = fromWChar(L"abc");
    EXPECT_EQ(toWChar(wide).get(), wide.get());
    EXPECT_EQ(toWChar(String()).get(), getEmptyWCharString().get());
    EXPECT_EQ(toCodePage(String()).get(), getEmptyCPString().get());

    static const wchar_t text[] = L"abcde";
    String ref = refWChar(text, 3);
    EXPECT_FALSE(ref->hasTerminatedBuffer());
    String terminated = toWChar(ref);
    EXPECT_NE(terminated.get(), ref.get());
    EXPECT_TRUE(terminated->hasTerminatedBuffer());
    EXPECT_STREQ(wideText(terminated), L"abc");

    // A UTF-16 string made from bytes is wide text already.
    const std::uint8_t units[] = {0x41, 0, 0x42, 0, 0, 0};
    String utf16 = fromUTF16(units);
    EXPECT_EQ(toWChar(utf16).get(), utf16.get());

    EXPECT_EQ(bytesOf(toLatin1(String(L"a\u20ACb"))), (std::vector<std::uint8_t>{'a', '?', 'b'}));
    const std::uint32_t bad[] = {0x41, 0x110000, 0x42, 0};
    String dropped = toWChar(String(bad));
    EXPECT_EQ(dropped.length(), 2);
    EXPECT_STREQ(wideText(dropped), L"AB");

    String utf8 = toUTF8(String(L"a\u00E9\u20AC"));
    EXPECT_EQ(bytesOf(utf8), (std::vector<std::uint8_t>{0x61, 0xC3, 0xA9, 0xE2, 0x82, 0xAC}));
    EXPECT_EQ(utf8.data()[utf8.byteLength()], 0);
    EXPECT_EQ(utf8.length(), 3);
}

TEST(StringTest, FromFunctionsWithLengths)
{
    String w = fromWChar(L"abcde", 3);
    EXPECT_EQ(w.byteLength(), 6);
    EXPECT_EQ(w.length(), 3);
    EXPECT_TRUE(w->hasTerminatedBuffer());

    const char zeroInside[] = {'a', 'b', 0, 'c'};
    String u = fromUTF8AsWChar(zeroInside, 4);
    EXPECT_EQ(u.length(), 2);
    EXPECT_TRUE(u->isInEncoding(EncodingIdUTF16));
    EXPECT_EQ(fromUTF8(zeroInside, 4).length(), 4);

    const std::uint8_t pair[] = {0x3D, 0xD8, 0x00, 0xDE};
    String s = fromUTF16(pair, 4);
    EXPECT_EQ(s.length(), 1);
    EXPECT_EQ(s.byteLength(), 4);
    EXPECT_EQ(fromUTF16AsWChar(pair, 4).length(), 1);
    // A byte length that ends inside a unit: the dangling byte is no text, and the copy's
    // terminator follows the last whole unit, where a wide reader of the data looks for it.
    const std::uint8_t oddLength[] = {0x41, 0x00, 0x42};
    String odd = fromUTF16(oddLength, 3);
    EXPECT_EQ(odd.length(), 1);
    EXPECT_EQ(odd.byteLength(), 2);
    EXPECT_STREQ(wideText(toWChar(odd)), L"A");
    EXPECT_EQ(fromUTF16AsWChar(oddLength, 3), L"A");

    char* heap = new char[3]{'h', 'i', 0};
    String adopted = adoptCodePage(heap);
    EXPECT_EQ(adopted.data(), reinterpret_cast<std::uint8_t*>(heap));
    EXPECT_EQ(adopted, "hi");
    wchar_t* wheap = new wchar_t[3]{L'h', L'o', 0};
    EXPECT_EQ(adoptWChar(wheap), "ho");

    EXPECT_EQ(fromLatin1("\xE9t\xE9", -1), L"\u00E9t\u00E9");
    EXPECT_EQ(fromCodePage("abc", 2), "ab");
}

TEST(StringTest, Utf16MatchesAnIndependentConverter)
{
    std::vector<std::uint8_t> utf8 = readFixture("utf8-sample.txt");
    std::vector<std::uint8_t> expected = readFixture("utf16le-sample.bin");
    ASSERT_FALSE(utf8.empty());
    ASSERT_FALSE(expected.empty());
    String wide = toWChar(fromUTF8(utf8.data(), static_cast<std::int32_t>(utf8.size())));
    EXPECT_EQ(bytesOf(wide), expected);
    EXPECT_EQ(wide.length(), 6);
    // And back: the UTF-8 form of the wide text is the original bytes.
    EXPECT_EQ(bytesOf(toUTF8(fromUTF16(expected.data(), static_cast<std::int32_t>(expected.size())))), utf8);
}

TEST(StringTest, HashDependsOnlyOnCodePoints)
{
    struct Row {
        const char* text;
        std::uint32_t hash;
    };
    const Row rows[] = {{"", 0}, {"A", 65}, {"AB", 602}, {"abc", 6959}};
    for (const Row& r : rows) {
        String cp = fromCodePage(r.text);
        EXPECT_EQ(cp.hashCode(), r.hash) << r.text;
        EXPECT_EQ(toWChar(cp).hashCode(), r.hash);
        EXPECT_EQ(toUTF8(cp).hashCode(), r.hash);
        EXPECT_EQ(toLatin1(cp).hashCode(), r.hash);
    }
    const std::uint32_t ab[] = {'A', 'B', 0};
    EXPECT_EQ(String(ab).hashCode(), 602u);
}
