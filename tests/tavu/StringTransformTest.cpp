#include "tavu/CInvalidArgError.h"
#include "tavu/String.h"
#include "tavu/stringConv.h"

#include "stringPrinting.h"

#include <gtest/gtest.h>

#include <new>
#include <string>

using namespace tavu;

namespace {

// A character that no single-byte code page holds.
const wchar_t* const snowman = L"\u2603";

} // namespace

TEST(StringTransformTest, SubstringsAreSlices)
{
    String s("abcd");
    EXPECT_EQ(String(s->substring(StringPosition{0, 0}, StringPosition::end())), "abcd");
    EXPECT_TRUE(s.substring(2, 2).isEmpty());
    EXPECT_EQ(s.substring(1, 3), "bc");
    EXPECT_EQ(s.substring(1, 3).data(), s.data() + 1);
    EXPECT_THROW(s.substring(3, 1), CInvalidArgError);
    EXPECT_THROW(s.substring(0, 9), CInvalidArgError);
}

TEST(StringTransformTest, AppendPrependSplice)
{
    String s("abcd");
    String same = String(s->append(L""));
    EXPECT_EQ(same, s);
    EXPECT_NE(same.get(), s.get());
    EXPECT_EQ(String(String("cd")->prepend("ab")), "abcd");
    EXPECT_EQ(String(s->replaceRange(1, 2, L"XY")), "aXYd");
    EXPECT_EQ(String(s->replaceRange(1, -1, "XY")), "aXY");
    EXPECT_EQ(String(s->replaceRange(0, 0, String(L"\u00E9").get())), L"\u00E9abcd");
    EXPECT_THROW(s->replaceRange(3, 5, "x"), CInvalidArgError);

    String latin = fromLatin1("ab");
    String withEuro = String(latin->append(L"\u20AC"));
    EXPECT_TRUE(withEuro->isInEncoding(EncodingIdLatin1));
    EXPECT_EQ(withEuro, "ab?");

    String wide(L"\U0001F600x");
    String spliced = String(wide->replaceRange(1, 1, L"y"));
    EXPECT_EQ(spliced, L"\U0001F600y");
    EXPECT_TRUE(spliced->hasTerminatedBuffer());
}

TEST(StringTransformTest, CodePageFallsBackToUtf8)
{
    String cp = fromCodePage("\xE9x");  // é and x in the usual Western code page
    String appended = String(cp->append(snowman));
    EXPECT_TRUE(appended->isInEncoding(EncodingIdUTF8));
    EXPECT_EQ(appended.length(), 3);
    EXPECT_EQ(appended->charAt(2), 0x2603u);
    EXPECT_EQ(appended->charAt(1), 'x');
    String replaced = String(cp->replaceAll(L"x", snowman));
    EXPECT_TRUE(replaced->isInEncoding(EncodingIdUTF8));
    EXPECT_EQ(replaced->charAt(1), 0x2603u);
    EXPECT_EQ(String(cp->replaceAll(L"q", snowman)).get(), cp.get());

    // Past U+10FFFF not even UTF-8 can store a character: it is left out, as transcoding does.
    const std::uint32_t beyond[] = {'y', 0x110000, 0};
    for (const String& s : {fromUTF8("x"), fromWChar(L"x"), fromCodePage("x")}) {
        String joined = String(s->append(String(beyond).get()));
        EXPECT_EQ(joined, "xy");
        EXPECT_EQ(joined.length(), 2);
        EXPECT_EQ(String(s->replaceAll(std::uint32_t('x'), std::uint32_t(0x110000))).length(), 0);
    }
}

TEST(StringTransformTest, ReplaceFamilies)
{
    EXPECT_EQ(String(String("aaaa")->replaceAll("aa", "b")), "bb");
    EXPECT_EQ(String(String("aAa")->replaceAllIgnoreCase("A", "b")), "bbb");
    EXPECT_EQ(String(String("aAa")->replaceAllIgnoreCase(std::uint32_t('a'), std::uint32_t('c'))), "ccc");
    EXPECT_EQ(String(String("aab")->replaceAny(NarrowList{"ab", "a"}, "X")), "XX");
    EXPECT_EQ(String(String("abc")->replaceChars(Latin1Set{'a', 'b'}, std::uint32_t('x'))), "xxc");
    EXPECT_EQ(String(String("abc")->replaceChars(WideSet{L'c'}, String("--").get())), "ab--");
    EXPECT_EQ(String(String("aBc")->replaceCharsIgnoreCase(UTF32Set{'b'}, std::uint32_t('_'))), "a_c");
    String s("abc");
    EXPECT_EQ(String(s->replaceAll("q", "z")).get(), s.get());
    EXPECT_EQ(String(s->replaceAll("", "z")).get(), s.get());
    EXPECT_EQ(String(s->replaceAny(NarrowList{"", "b"}, "z")), "azc");
    // Replacing inside a slice gives a terminated string of its own.
    String slice = String("xxabcxx").substring(2, 5);
    String replaced = String(slice->replaceAll("b", "B"));
    EXPECT_TRUE(replaced->hasTerminatedBuffer());
    EXPECT_EQ(replaced, "aBc");
    EXPECT_EQ(replaced.data()[3], 0);
}

TEST(StringTransformTest, CaseMapping)
{
    String upper("ABC");
    EXPECT_EQ(String(upper->toUpperCase()).get(), upper.get());
    EXPECT_EQ(String(upper->toLowerCase()), "abc");
    String empty = String::emptyUTF8();
    EXPECT_EQ(String(empty->toLowerCase()).get(), empty.get());
    String wide(L"\u00C4B");
    String lower = String(wide->toLowerCase());
    EXPECT_TRUE(lower->isInEncoding(EncodingIdUTF16));
    EXPECT_EQ(lower, L"\u00E4b");
    EXPECT_EQ(String(String(L"stra\u00DFe")->toUpperCase()), L"STRA\u00DFE");
    String latinY = fromLatin1("\xFF");
    EXPECT_EQ(String(latinY->toUpperCase()), "?");
}

TEST(StringTransformTest, AResultBeyondWhatA32BitCountHoldsIsRefused)
{
    // 2^20 matches of 4,096 bytes each make 2^32 bytes, which a 32-bit sum wraps to 0.
    std::string text;
    for (int i = 0; i < 1 << 20; ++i) text += "ab";
    String s = fromUTF8(text.c_str());
    String longText(std::string(4096, 'x').c_str());
    EXPECT_THROW(s->replaceAll(String("a").get(), longText.get()), std::bad_alloc);
    EXPECT_THROW(s->replaceChars(Latin1Set{'a'}, longText.get()), std::bad_alloc);
    // The same replacement with a short text still fits.
    EXPECT_EQ(String(s->replaceAll("a", "")).length(), 1 << 20);
}
