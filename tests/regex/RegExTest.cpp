// What the wrapper makes of the engine's results: flat group lists, unset groups, empty
// matches, UTF-16 and UTF-8 positions, options, and subjects that are not valid UTF-8.
#include "regex/CRegEx.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <variant>
#include <vector>

namespace {

using regex::IMatch;
using regex::pcre::CRegEx;

struct Result {
    int group;
    std::wstring text;
    int position;
    int length;
    bool operator==(const Result&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Result& r)
{
    os << "{group " << r.group << ", \"";
    for (wchar_t c : r.text) {
        if (c < 0x80) os << static_cast<char>(c);
        else os << "\\u" << std::hex << static_cast<int>(c) << std::dec;
    }
    return os << "\", at " << r.position << ", length " << r.length << "}";
}

using Subject = std::variant<std::wstring, std::string>;

// Owns a CRegEx for one test.
struct RegEx {
    CRegEx* re = new CRegEx;
    ~RegEx() { re->release(); }
    CRegEx* operator->() const { return re; }
};

std::vector<Result> takeResults(std::vector<IMatch*>& matches)
{
    std::vector<Result> out;
    for (IMatch* m : matches) {
        out.push_back({m->getGroup(), m->getText(), m->getPosition(), m->getLength()});
        m->release();
    }
    matches.clear();
    return out;
}

std::vector<Result> allResults(const std::string& pattern, int options, const Subject& subject)
{
    RegEx re;
    EXPECT_TRUE(re->compile(pattern, options)) << "error " << re->getErrorCode();
    std::vector<IMatch*> matches;
    bool found = std::holds_alternative<std::wstring>(subject)
                     ? re->match(std::get<std::wstring>(subject), matches)
                     : re->match(std::get<std::string>(subject), matches);
    std::vector<Result> results = takeResults(matches);
    EXPECT_EQ(found, !results.empty());
    return results;
}

struct MatchCase {
    const char* name;
    const char* pattern;
    int options;
    Subject subject;
    std::vector<Result> expected;
};

// Narrow subjects and expectations in bytes agree with `pcregrep -u --file-offsets`, e.g.
// printf 'é12' | pcregrep -u --file-offsets '\d+' prints 2,2.
const MatchCase matchCases[] = {
    {"AlternativeSecond", "(a)|(b)", 0, std::wstring(L"b"), {{0, L"b", 0, 1}, {1, L"", -1, 0}, {2, L"b", 0, 1}}},
    {"AlternativeFirst", "(a)|(b)", 0, std::wstring(L"a"), {{0, L"a", 0, 1}, {1, L"a", 0, 1}, {2, L"", -1, 0}}},
    {"UnsetGroupDoesNotSkipTheNextMatch", "(a)|(b)", 0, std::wstring(L"ab"),
     {{0, L"a", 0, 1}, {1, L"a", 0, 1}, {2, L"", -1, 0}, {0, L"b", 1, 1}, {1, L"", -1, 0}, {2, L"b", 1, 1}}},
    {"DigitsAfterAccentWide", "\\d+", 0, std::wstring(L"\u00e912"), {{0, L"12", 1, 2}}},
    {"DigitsAfterAccentUtf8", "\\d+", 0, std::string("\xc3\xa9" "12"), {{0, L"12", 2, 2}}},
    {"DigitsAfterAstralWide", "\\d+", 0, std::wstring(L"\U0001F600" L"12"), {{0, L"12", 2, 2}}},
    {"DigitsAfterAstralUtf8", "\\d+", 0, std::string("\xf0\x9f\x98\x80" "12"), {{0, L"12", 4, 2}}},
    {"LoneSurrogateHasNoUtf8Form", "\\d", 0, std::wstring(L"\xD800" L"a1"), {{0, L"1", 2, 1}}},
    {"EmptyPatternMatchesEmptySubject", "^$", 0, std::wstring(L""), {{0, L"", 0, 0}}},
    {"EmptyPatternMatchesEmptyUtf8Subject", "^$", 0, std::string(""), {{0, L"", 0, 0}}},
    {"EmptyPatternRejectsText", "^$", 0, std::wstring(L"a"), {}},
    {"EmptyMatchAtStartIsAMatch", "x*", 0, std::wstring(L"axx"), {{0, L"", 0, 0}, {0, L"xx", 1, 2}, {0, L"", 3, 0}}},
    {"EmptyThenNonEmpty", "b*", 0, std::wstring(L"ab"), {{0, L"", 0, 0}, {0, L"b", 1, 1}, {0, L"", 2, 0}}},
    {"EmptyGroupDoesNotSkipText", "a()", 0, std::wstring(L"aa"),
     {{0, L"a", 0, 1}, {1, L"", 1, 0}, {0, L"a", 1, 1}, {1, L"", 2, 0}}},
    {"EmptyMatchesStepOverWholeCharacters", "", 0, std::string("\xc3\xa9z"),
     {{0, L"", 0, 0}, {0, L"", 2, 0}, {0, L"", 3, 0}}},
    {"CaselessOption", "abc", 1, std::wstring(L"xABC"), {{0, L"ABC", 1, 3}}},
    {"CaseSensitiveByDefault", "abc", 0, std::wstring(L"ABC"), {}},
    {"CaselessBeyondAscii", "\xc3\xa9", 1, std::wstring(L"\u00c9"), {{0, L"\u00c9", 0, 1}}},
    {"NotBolOptionIsDropped", "^a", 0x80, std::wstring(L"a"), {{0, L"a", 0, 1}}},
    {"UnicodeProperties", "\\p{Lu}+", 0, std::wstring(L"a\u00c9\u0416b"), {{0, L"\u00c9\u0416", 1, 2}}},
    {"Utf8PatternText", "\xc3\xa9+", 0, std::wstring(L"x\u00e9\u00e9"), {{0, L"\u00e9\u00e9", 1, 2}}},
    {"AtMostTenPairs", "(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)", 0, std::wstring(L"abcdefghijk"),
     {{0, L"abcdefghijk", 0, 11}, {1, L"a", 0, 1}, {2, L"b", 1, 1}, {3, L"c", 2, 1}, {4, L"d", 3, 1},
      {5, L"e", 4, 1}, {6, L"f", 5, 1}, {7, L"g", 6, 1}, {8, L"h", 7, 1}, {9, L"i", 8, 1}}},
    {"InvalidUtf8SubjectIsNoMatch", "\\d+", 0, std::string("\xff" "12"), {}},
    {"TruncatedUtf8SubjectIsNoMatch", ".", 0, std::string("a\xc3"), {}},
    {"OverlongUtf8SubjectIsNoMatch", "a", 0, std::string("a\xc0\x80"), {}},
};

void PrintTo(const MatchCase& c, std::ostream* os)
{
    *os << c.name;
}

class RegExMatch : public ::testing::TestWithParam<MatchCase> {};

TEST_P(RegExMatch, GivesTheExpectedResults)
{
    const MatchCase& c = GetParam();
    EXPECT_EQ(allResults(c.pattern, c.options, c.subject), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, RegExMatch, ::testing::ValuesIn(matchCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RegEx, CompileFailuresGiveTheEngineErrorNumber)
{
    struct Case {
        std::string pattern;
        int error;
    };
    const Case cases[] = {{"(", 14}, {"a\xe9", 44}, {"[a", 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        RegEx re;
        EXPECT_FALSE(re->compile(c.pattern, 0));
        EXPECT_EQ(re->getErrorCode(), c.error);
        EXPECT_FALSE(re->match(std::wstring(L"a"))) << "no pattern, no match";
        EXPECT_FALSE(re->next());
    }
    RegEx re;
    EXPECT_FALSE(re->compile(std::wstring(L"a("), 0));
    EXPECT_TRUE(re->compile(std::wstring(L"a"), 0));
    EXPECT_EQ(re->getErrorCode(), 0);
}

TEST(RegEx, NextAndGetNextWalkEveryGroupOfEveryMatch)
{
    RegEx re;
    ASSERT_TRUE(re->compile(std::string("(\\d)(x)?"), 0));
    EXPECT_EQ(re->getNext(), nullptr) << "nothing offered yet";
    ASSERT_TRUE(re->match(std::wstring(L"1x 2")));
    std::vector<Result> seen;
    while (re->next()) {
        IMatch* m = re->getNext();
        ASSERT_NE(m, nullptr);
        IMatch* copy = m->clone();
        m->release();
        seen.push_back({copy->getGroup(), copy->toString(), copy->getPosition(), copy->getLength()});
        EXPECT_EQ(copy->getTextUtf8().size(), copy->getText().size());
        copy->release();
    }
    EXPECT_EQ(seen, (std::vector<Result>{{0, L"1x", 0, 2}, {1, L"1", 0, 1}, {2, L"x", 1, 1},
                                         {0, L"2", 3, 1}, {1, L"2", 3, 1}, {2, L"", -1, 0}}));
    EXPECT_FALSE(re->next()) << "stays at the end";
    EXPECT_EQ(re->getNext(), nullptr);
}

TEST(RegEx, AMatchFormReplacesTheCallersResultsAndTheSubject)
{
    RegEx re;
    ASSERT_TRUE(re->compile(std::string("[a-z]+"), 0));
    std::vector<IMatch*> matches;
    ASSERT_TRUE(re->match(std::wstring(L"one two"), matches));
    ASSERT_EQ(matches.size(), 2u);
    ASSERT_TRUE(re->match(std::string("three"), matches));
    EXPECT_EQ(takeResults(matches), (std::vector<Result>{{0, L"three", 0, 5}}));
    EXPECT_FALSE(re->match(std::wstring(L"123"), matches));
    EXPECT_TRUE(matches.empty());

    ASSERT_TRUE(re->match(std::wstring(L"ab cd")));
    std::vector<IMatch*> all = re->getAll();
    EXPECT_EQ(takeResults(all), (std::vector<Result>{{0, L"ab", 0, 2}, {0, L"cd", 3, 2}}))
        << "getAll includes the first match";
}

TEST(RegEx, ManyMatchesInALongWideSubjectStayLinear)
{
    // An astral character first, so that every position needs the surrogate-aware mapping.
    const int pairs = 100000;
    std::wstring subject = L"\U0001F600";
    for (int i = 0; i < pairs; ++i) subject += L"\u00e97";
    RegEx re;
    ASSERT_TRUE(re->compile(std::string("\\d"), 0));
    ASSERT_TRUE(re->match(subject));
    int count = 0;
    int lastPosition = -1;
    while (re->next()) {
        IMatch* m = re->getNext();
        lastPosition = m->getPosition();
        m->release();
        ++count;
    }
    EXPECT_EQ(count, pairs);
    EXPECT_EQ(lastPosition, 2 + 2 * (pairs - 1) + 1);
}

} // namespace
