// The two subject conversions: well-formed text round-trips, and what cannot be decoded is
// left out rather than turned into something else.
#include "regex/utfConv.h"

#include <gtest/gtest.h>

namespace {

TEST(UtfConv, WideToUtf8)
{
    struct Case {
        std::wstring wide;
        std::string utf8;
    };
    const Case cases[] = {
        {L"A\U0001F600", "A\xf0\x9f\x98\x80"},
        {L"\u00e9\u20ac", "\xc3\xa9\xe2\x82\xac"},
        {std::wstring(L"a\xDE00" L"b"), "ab"},          // lone low surrogate
        {std::wstring(L"a\xD83D"), "a"},                // high surrogate at the end
        {std::wstring(L"ab\0cd", 5), "ab"},             // up to the first zero
    };
    for (const Case& c : cases) EXPECT_EQ(regex::wstringToUtf8(c.wide), c.utf8);
}

TEST(UtfConv, Utf8ToWide)
{
    struct Case {
        std::string utf8;
        std::wstring wide;
    };
    const Case cases[] = {
        {"\xf0\x9f\x98\x80", L"\xD83D\xDE00"},
        {"\xe0\xa4\x85", L"\u0905"},
        {"a\xc0\x80" "b", L"ab"},                   // overlong
        {"\xed\xa0\x80", L""},                      // encoded surrogate
        {"\xf4\x90\x80\x80", L""},                  // beyond U+10FFFF
        {"x\xc3", L"x"},                            // cut short
        {std::string("ab\0cd", 5), L"ab"},
    };
    for (const Case& c : cases) EXPECT_EQ(regex::utf8ToWstring(c.utf8), c.wide);
}

} // namespace
