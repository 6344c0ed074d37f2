#include "tavu/String.h"
#include "tavu/stringConv.h"

#include "stringPrinting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tavu;

namespace {

template <class Next>
std::vector<std::string> tokens(Next next)
{
    std::vector<std::string> out;
    for (int guard = 0; guard < 100; ++guard) {
        P<IString> t = next();
        if (!t) return out;
        String s(t);
        out.push_back(std::string(narrowText(toCodePage(s))));
    }
    ADD_FAILURE() << "the token loop did not end";
    return out;
}

} // namespace

TEST(StringTokensTest, EveryFieldIncludingEmptyOnes)
{
    String s("a,b,,c");
    StringPosition cursor;
    EXPECT_EQ(tokens([&] { return s->nextToken(cursor, std::uint32_t(',')); }),
              (std::vector<std::string>{"a", "b", "", "c"}));
    EXPECT_EQ(cursor, StringPosition::end());

    StringPosition c2;
    EXPECT_EQ(tokens([&] { return String::emptyUTF8()->nextToken(c2, ","); }), (std::vector<std::string>{""}));
    StringPosition c3;
    EXPECT_EQ(tokens([&] { return String("a,")->nextToken(c3, L","); }), (std::vector<std::string>{"a", ""}));
    StringPosition c4;
    EXPECT_EQ(tokens([&] { return String("axbXc")->nextTokenIgnoreCase(c4, "X"); }),
              (std::vector<std::string>{"a", "b", "c"}));
    StringPosition c5;
    EXPECT_EQ(tokens([&] { return String("a::b")->nextToken(c5, String("::").get()); }),
              (std::vector<std::string>{"a", "b"}));
    // An empty separator ends the loop with the whole rest.
    StringPosition c6;
    EXPECT_EQ(tokens([&] { return String("ab")->nextToken(c6, ""); }), (std::vector<std::string>{"ab"}));
}

TEST(StringTokensTest, AnySeparatorReportsWhichOne)
{
    String s("a;b");
    StringPosition cursor;
    std::int32_t which = 9;
    const char* const list[] = {";", ","};
    NarrowList separators(list);
    EXPECT_EQ(String(s->nextTokenAny(cursor, separators, &which)), "a");
    EXPECT_EQ(which, 0);
    EXPECT_EQ(String(s->nextTokenAny(cursor, separators, &which)), "b");
    EXPECT_EQ(which, -1);
    EXPECT_FALSE(s->nextTokenAny(cursor, separators, &which));
    EXPECT_EQ(which, -1);

    StringPosition c2;
    EXPECT_EQ(tokens([&] { return String("a b\tc")->nextTokenAny(c2, Latin1Set{' ', '\t'}, nullptr); }),
              (std::vector<std::string>{"a", "b", "c"}));
    StringPosition c3;
    EXPECT_EQ(tokens([&] { return String("a b")->nextTokenAny(c3, NarrowList{"", " "}, nullptr); }),
              (std::vector<std::string>{"a", "b"}));
}

TEST(StringTokensTest, Trimming)
{
    String s("xxaxx");
    EXPECT_EQ(String(s->trim('x')), "a");
    EXPECT_EQ(String(s->trimStart('x')), "axx");
    EXPECT_EQ(String(s->trimEnd('x')), "xxa");
    String all = String(String("xxxx")->trim('x'));
    EXPECT_TRUE(all.isEmpty());
    EXPECT_FALSE(all.isNull());
    EXPECT_TRUE(all->isInEncoding(EncodingIdLatin1));
    EXPECT_TRUE(String(String::emptyUTF8()->trim('x')).isEmpty());
    EXPECT_EQ(String(String("XxaxX")->trimIgnoreCase('X')), "a");

    String padded(L" \tab c\t ");
    EXPECT_EQ(String(padded->trimChars(Latin1Set{' ', '\t'})), "ab c");
    String plain("abc");
    String untouched = String(plain->trimChars(WideSet{L' '}));
    EXPECT_EQ(untouched, "abc");
    EXPECT_NE(untouched.get(), plain.get());

    // Code-page text cannot walk back, yet trims its end the same as UTF-8.
    String cp = fromCodePage("  ab  ");
    EXPECT_EQ(String(cp->trimEnd(' ')), String(toUTF8(cp)->trimEnd(' ')));
    EXPECT_EQ(String(cp->trimCharsEndIgnoreCase(UTF32Set{' ', 'B'})), "  a");
}
