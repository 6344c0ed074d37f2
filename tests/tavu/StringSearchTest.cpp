#include "tavu/String.h"
#include "tavu/stringConv.h"

#include "stringPrinting.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tavu;

namespace {

P<IString> utf32Of(const String& w)
{
    std::vector<std::uint32_t> units;
    StringPosition p;
    while (p.index < w.length()) units.push_back(w->nextChar(p));
    units.push_back(0);
    return fromUTF32(units.data()).pointer();
}

// The same text in each storage encoding, so that every case runs over all of them.
std::vector<String> allEncodings(const wchar_t* text)
{
    String w = fromWChar(text);
    return {w, toUTF8(w), toLatin1(w), toCodePage(w), String(utf32Of(w))};
}

} // namespace

TEST(StringSearchTest, CompareByCodePoints)
{
    struct Row {
        const wchar_t* a;
        const wchar_t* b;
        std::int32_t length;
        std::int32_t result;
    };
    const Row rows[] = {
        {L"abc", L"abd", -1, -1}, {L"abc", L"ab", -1, 1},  {L"abc", L"abc", -1, 0},
        {L"abc", L"abd", 2, 0},   {L"abc", L"xyz", 0, 0},  {L"a", L"B", -1, 1},
        {L"", L"", -1, 0},        {L"", L"a", -1, -1},
    };
    for (const Row& r : rows)
        for (const String& s : allEncodings(r.a)) {
            EXPECT_EQ(s->compare(r.b, 0, r.length), r.result) << "wide " << r.length;
            EXPECT_EQ(s->compare(toUTF8(String(r.b)).get(), 0, r.length), r.result);
        }
    EXPECT_EQ(String(L"a")->compareIgnoreCase(L"B", 0, -1), -1);
    EXPECT_EQ(String(L"\u00C4B")->compareIgnoreCase(L"\u00E4b", 0, -1), 0);
    EXPECT_EQ(String(L"xabc")->compare(L"abc", 1, -1), 0);
    // U+1F600 is one code point above U+FFFD, not a pair of surrogate units below it.
    EXPECT_EQ(String(L"\U0001F600")->compare(L"\uFFFD", 0, -1), 1);
    EXPECT_EQ(String(L"\U0001F600")->compare(toUTF8(String(L"\U0001F600")).get(), 0, -1), 0);
    EXPECT_EQ(String("abc")->compare("abd", StringPosition{0, 0}, -1), -1);
}

TEST(StringSearchTest, EqualsStartsWithEndsWith)
{
    String x(L"xabc");
    EXPECT_FALSE(x->equals("ab", 1, -1));
    EXPECT_TRUE(x->equals("abc", 1, -1));
    EXPECT_TRUE(x->startsWith("ab", 1));
    EXPECT_TRUE(x->startsWith("", 4));
    EXPECT_FALSE(x->startsWith("abcd", 1));
    EXPECT_TRUE(x->equalsIgnoreCase(L"XABC", 0, -1));
    EXPECT_TRUE(x->endsWith(L"bc"));
    EXPECT_TRUE(x->endsWith(""));
    EXPECT_FALSE(String("ab")->endsWith("abc"));
    EXPECT_TRUE(x->endsWithIgnoreCase(L"BC"));
    EXPECT_TRUE(x->startsWithIgnoreCase(String("XA").get(), 0));
    EXPECT_EQ(x->collate(x.get()), 0);
    EXPECT_EQ(x->collateIgnoreCase(L"XABC"), 0);
}

TEST(StringSearchTest, FindForward)
{
    for (const String& s : allEncodings(L"aaab")) {
        EXPECT_EQ(s->find("aab", 0).index, 1);
        EXPECT_EQ(s->find('b', 0).index, 3);
        EXPECT_EQ(s->find('b', 0).offset, s->positionAt(3).offset);
        EXPECT_EQ(s->find("", 2).index, 2);
        EXPECT_EQ(s->find("abx", 0).index, -1);
        EXPECT_EQ(s->find("aaabb", 0).index, -1);
        EXPECT_EQ(s->findIgnoreCase(L"AB", 0).index, 2);
        EXPECT_EQ(s->find('a', 3).index, -1);
    }
    EXPECT_EQ(String::emptyUTF8()->find('a', 0).index, -1);
    // A start beyond the text finds nothing.
    EXPECT_EQ(String("ab")->find("a", 5).index, -1);
}

TEST(StringSearchTest, FindAnyPrefersTheEarliestAndThenTheFirstElement)
{
    std::int32_t which = 7;
    String s("xab");
    EXPECT_EQ(s->findAny(NarrowList{"b", "ab"}, 0, &which).index, 1);
    EXPECT_EQ(which, 1);
    EXPECT_EQ(s->findAny(NarrowList{"ab", "a"}, 0, &which).index, 1);
    EXPECT_EQ(which, 0);
    EXPECT_EQ(s->findAny(WideList{L"q", L"z"}, 0, &which).index, -1);
    EXPECT_EQ(which, -1);
    EXPECT_EQ(s->findAny(Latin1Set{'q', 'b', 'a'}, 0, &which).index, 1);
    EXPECT_EQ(which, 2);
    EXPECT_EQ(s->findAny(UTF32Set{'z'}, 0, &which).index, -1);
    EXPECT_EQ(which, -1);
    const wchar_t* zeroEnded[] = {L"b", nullptr};
    EXPECT_EQ(s->findAny(WideList(zeroEnded, -1), 0, nullptr).index, 2);
    const String strings[] = {String("B")};
    EXPECT_EQ(s->findAnyIgnoreCase(StringList(strings), 0, &which).index, 2);
}

TEST(StringSearchTest, FindBackward)
{
    for (const String& s : allEncodings(L"aaaa")) {
        EXPECT_EQ(s->findLast("aa", -1).index, 2);
        EXPECT_EQ(s->findLast("aa", 1).index, 1);
        EXPECT_EQ(s->findLast("", -1), (StringPosition{4, s->byteLength()}));
        EXPECT_EQ(s->findLast('a', -1).index, 3);
        EXPECT_EQ(s->findLast('a', 1).index, 1);
        EXPECT_EQ(s->findLast('b', -1).index, -1);
    }
    // Code-page text walks forward and must agree with UTF-8.
    String cp = fromCodePage("abcabc");
    String u8 = toUTF8(cp);
    for (std::int32_t limit : {-1, 0, 2, 4, 5}) {
        EXPECT_EQ(cp->findLast('b', limit), u8->findLast('b', limit)) << limit;
        EXPECT_EQ(cp->findLastAny(Latin1Set{'c', 'a'}, limit, nullptr).index,
                  u8->findLastAny(Latin1Set{'c', 'a'}, limit, nullptr).index);
    }
    std::int32_t which = -5;
    EXPECT_EQ(u8->findLastAny(NarrowList{"ab", "bc"}, -1, &which).index, 4);
    EXPECT_EQ(which, 1);
    EXPECT_EQ(String(L"aXa")->findLastIgnoreCase('x', -1).index, 1);
}

TEST(StringSearchTest, Counting)
{
    EXPECT_EQ(String("aaaa")->count("aa"), 2);
    EXPECT_EQ(String("")->count('a'), 0);
    EXPECT_EQ(String("aAa")->countIgnoreCase('a'), 3);
    EXPECT_EQ(String("abcab")->countAny(NarrowList{"ab", "c"}), 3);
    EXPECT_EQ(String("abcab")->countAny(Latin1Set{'a', 'c'}), 3);
    // Empty needles and elements terminate and count nothing.
    EXPECT_EQ(String("abc")->count(""), 0);
    EXPECT_EQ(String("abc")->countAny(NarrowList{"", "b"}), 1);
}
