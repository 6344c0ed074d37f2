// Escaping and decoding rules, dot-segment removal, resolution against a base (RFC 2396
// section 5.2) and relativisation.
#include "UriTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace uritest;
using tavu::CURI;
using tavu::P;
using tavu::String;

namespace {

TEST(UriEscape, EachComponentKeepsItsOwnSet)
{
    const String input(L"a b/c?d");
    EXPECT_EQ(text(CURI::escape(input, CURI::PathChars)), L"a%20b/c%3Fd");
    EXPECT_EQ(text(CURI::escape(input, CURI::QueryChars)), L"a%20b/c?d");
    EXPECT_EQ(text(CURI::escape(input, CURI::UserInfoChars)), L"a%20b%2Fc%3Fd");
    EXPECT_EQ(text(CURI::escape(String(L"100%"), CURI::QueryChars)), L"100%25");
    EXPECT_EQ(text(CURI::escape(String(L"#"), CURI::PathChars)), L"%23");
    EXPECT_EQ(text(CURI::escape(String(L"#"), CURI::QueryChars)), L"%23");
    EXPECT_EQ(text(CURI::escape(String(L"#"), nullptr)), L"%23");
}

TEST(UriEscape, UnchangedTextIsTheSameObject)
{
    const String marks(L"-_.!~*'()\u00e4Az9");
    String escaped = CURI::escape(marks, nullptr);
    EXPECT_EQ(escaped.get(), marks.get());
    const String plain(L"abc");
    EXPECT_EQ(CURI::unescape(plain, 0).get(), plain.get());
    EXPECT_TRUE(CURI::unescape(String(), 0).isNull());
}

TEST(UriEscape, CodePointsBecomeUtf8Escapes)
{
    EXPECT_EQ(text(CURI::escapeCodePoint(0xE4)), L"%C3%A4");
    EXPECT_EQ(text(CURI::escapeCodePoint(0x20AC)), L"%E2%82%AC");
    EXPECT_EQ(text(CURI::escapeCodePoint(0x2F)), L"%2F");
    EXPECT_EQ(text(CURI::escapeCodePoint(0x1F600)), L"%F0%9F%98%80");
}

struct DecodeCase {
    const wchar_t* input;
    unsigned minimum;
    std::wstring expected;
};

TEST(UriDecode, EscapesUtf8SequencesAndLoneBytes)
{
    const std::vector<DecodeCase> cases = {
        {L"%41%42", 0, L"AB"},
        {L"%c3%a4", 0, L"\u00e4"},
        {L"%C3%A4", 0, L"\u00e4"},
        {L"%E4", 0, L"\u00e4"},
        {L"%C3", 0, L"\u00c3"},
        {L"a%00b", 0, L"ab"},
        // A "%" produced by decoding is never read again.
        {L"%2541", 0, L"%41"},
        {L"%G1", 0, L"%G1"},
        {L"a%4", 0, L"a%4"},
        {L"%", 0, L"%"},
        // An overlong form is not a sequence: its bytes decode one by one.
        {L"%C0%80", 0, L"\u00c0\u0080"},
        {L"%F0%9F%98%80", 0, L"\U0001F600"},
        {L"%41", 0x80, L"%41"},
        {L"%C3%A4", 0x80, L"\u00e4"},
        {L"%2F%C3%A4", 0x80, L"%2F\u00e4"},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.input)));
        EXPECT_EQ(text(CURI::unescape(String(c.input), c.minimum)), c.expected);
    }
}

TEST(UriDotSegments, RemovesCompleteSegmentsOnly)
{
    const std::vector<std::pair<std::wstring, std::wstring>> cases = {
        {L"a/./b", L"a/b"},   {L"./a", L"a"},        {L"a/.", L"a/"},     {L".", L""},
        {L"a/b/../c", L"a/c"}, {L"a/b/..", L"a/"},   {L"a/..", L""},      {L"../a", L"../a"},
        {L"/../a", L"/../a"}, {L"a/../../b", L"../b"}, {L"/a/b/../../..", L"/.."},
        {L"a/.b/..c", L"a/.b/..c"}, {L"../../a/../b", L"../../b"}, {L"/a/./b/./", L"/a/b/"},
    };
    for (const auto& [input, expected] : cases) {
        SCOPED_TRACE(testing::PrintToString(input));
        String path = tavu::fromWChar(input.c_str(), static_cast<std::int32_t>(input.size()));
        CURI::removeDotSegments(path);
        EXPECT_EQ(text(path), expected);
    }
}

TEST(UriDotSegments, LongPathsOfDotSegments)
{
    // Many thousand segments: one pass, not a search from the start after every removal.
    std::wstring climb;
    for (int i = 0; i < 50000; ++i) climb += L"a/";
    for (int i = 0; i < 50000; ++i) climb += L"../";
    for (int i = 0; i < 50000; ++i) climb += L"./";
    climb += L"end";
    String path = tavu::fromWChar(climb.c_str(), static_cast<std::int32_t>(climb.size()));
    CURI::removeDotSegments(path);
    EXPECT_EQ(text(path), L"end");
}

const wchar_t* const Base = L"x://h/a/b/c?q#f";

TEST(UriResolve, AgainstAHierarchicalBase)
{
    const std::vector<std::pair<std::wstring, std::wstring>> cases = {
        {L"g", L"x://h/a/b/g"},
        {L"./g", L"x://h/a/b/g"},
        {L"g/", L"x://h/a/b/g/"},
        {L"/g", L"x://h/g"},
        {L"//k/g", L"x://k/g"},
        {L"?y", L"x://h/a/b/?y"},
        {L"g?y", L"x://h/a/b/g?y"},
        {L"#s", L"x://h/a/b/c?q#s"},
        {L"", L"x://h/a/b/c?q"},
        {L"../g", L"x://h/a/g"},
        {L"../../g", L"x://h/g"},
        {L"../../../g", L"x://h/../g"},
        {L"/./g", L"x://h/./g"},
        {L"y:g", L"y:g"},
    };
    P<CURI> base = parse(Base);
    for (const auto& [reference, expected] : cases) {
        SCOPED_TRACE(testing::PrintToString(reference));
        CURI resolved(*base, *parse(reference.c_str()));
        EXPECT_EQ(form(resolved), expected);
        EXPECT_EQ(form(CURI(*base, String(reference.c_str()))), expected);
        EXPECT_FALSE(resolved.isRelative());
        EXPECT_EQ(text(resolved.getRawSchemeSpecificPart()), expected.substr(2));
    }
}

TEST(UriResolve, AQueryAgainstABaseWithoutPathHasNoPath)
{
    CURI resolved(*parse(L"x://h"), *parse(L"?y"));
    EXPECT_EQ(form(resolved), L"x://h?y");
    EXPECT_FALSE(resolved.hasPath());
    EXPECT_FALSE(resolved.hasFileName());
    EXPECT_FALSE(resolved.hasName());
    EXPECT_EQ(text(resolved.getQuery()), L"y");
}

TEST(UriResolve, TakesTheBaseAuthorityApart)
{
    P<CURI> u = parse(L"g");
    u->resolve(*parse(L"x://u@h:7/a/"));
    EXPECT_EQ(text(u->getUserInfo()), L"u");
    EXPECT_EQ(text(u->getHost()), L"h");
    EXPECT_EQ(u->getPort(), 7);
    EXPECT_EQ(text(u->getRawSchemeSpecificPart()), L"//u@h:7/a/g");
    EXPECT_EQ(text(u->getFileName()), L"g");
    EXPECT_EQ(text(u->getFolderPart()), L"/a/");
}

struct RelativeCase {
    const wchar_t* uri;
    const wchar_t* base;
    Text path;  // nullopt: unchanged
};

TEST(UriMakeRelative, AgainstBases)
{
    const std::vector<RelativeCase> cases = {
        {L"x://h/a/b/c.txt", L"x://h/a/", L"b/c.txt"},
        {L"x://h/a/b/c.txt", L"x://h/a/d/", L"../b/c.txt"},
        {L"x://h/a/b/c.txt", L"x://h/a/d", L"../b/c.txt"},
        {L"x://h/a/b/c.txt", L"x:/", L"a/b/c.txt"},
        {L"x://h/a/b/c.txt", L"y://h/a/", absent()},
        {L"x://h/a/b/c.txt", L"x://h/z/", absent()},
        {L"x://h/a/b/", L"x://h/a/", L"b/"},
        {L"x://h/a/b", L"x://h/a/b", L""},
        {L"X://h/a/b", L"x://h/a/", absent()},
    };
    for (const RelativeCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.uri) + L" to " + c.base));
        P<CURI> u = parse(c.uri);
        u->makeRelative(*parse(c.base));
        if (!c.path) {
            EXPECT_EQ(form(*u), c.uri);
            continue;
        }
        EXPECT_EQ(text(u->getRawPath()), c.path);
        EXPECT_EQ(form(*u), *c.path);
        EXPECT_FALSE(u->hasScheme());
        EXPECT_FALSE(u->hasAuthority());
        EXPECT_FALSE(u->hasHost());
        EXPECT_FALSE(u->hasUserInfo());
        EXPECT_EQ(u->getPort(), -1);
        EXPECT_TRUE(u->isRelative());
    }
}

TEST(UriMakeRelative, PathPartsBelongToTheNewPath)
{
    P<CURI> u = parse(L"x://h/a/b/c.txt?q#f");
    u->makeRelative(*parse(L"x://h/a/d/"));
    EXPECT_EQ(text(u->getFileName()), L"c.txt");
    EXPECT_EQ(text(u->getFolderPart()), L"../b/");
    EXPECT_EQ(text(u->getQuery()), L"q");
    EXPECT_EQ(form(*u), L"../b/c.txt?q#f");
    // Resolving the result against the same base gives the URI back.
    CURI back(*parse(L"x://h/a/d/"), *u);
    EXPECT_EQ(form(back), L"x://h/a/b/c.txt?q#f");
}

} // namespace
