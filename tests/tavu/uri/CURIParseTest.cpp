// Splitting texts into components: absent and present-empty components, the authority, the
// path parts, the text form and equality.
#include "UriTestSupport.h"

#include "tavu/CParseError.h"
#include "tavu/IEnum.h"
#include "tavu/IString.h"
#include "tavu/cast.h"

#include <gtest/gtest.h>

#include <vector>

using namespace uritest;
using tavu::CURI;
using tavu::P;
using tavu::String;

namespace {

struct SplitCase {
    const wchar_t* input;
    Text scheme;
    Text rawAuthority;
    Text userInfo;
    Text host;
    Text portText;
    int port;
    Text path;
    Text fileName;
    Text extension;
    Text folderPart;
    Text query;
    Text fragment;
    bool hierarchical;
};

class UriSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(UriSplit, GivesTheComponents)
{
    const SplitCase& c = GetParam();
    P<CURI> u = parse(c.input);
    EXPECT_EQ(text(u->getScheme()), c.scheme);
    EXPECT_EQ(text(u->getRawAuthority()), c.rawAuthority);
    EXPECT_EQ(text(u->getUserInfo()), c.userInfo);
    EXPECT_EQ(text(u->getHost()), c.host);
    EXPECT_EQ(text(u->getPortText()), c.portText);
    EXPECT_EQ(u->getPort(), c.port);
    EXPECT_EQ(text(u->getPath()), c.path);
    EXPECT_EQ(text(u->getFileName()), c.fileName);
    EXPECT_EQ(text(u->getExtension()), c.extension);
    EXPECT_EQ(text(u->getFolderPart()), c.folderPart);
    EXPECT_EQ(text(u->getQuery()), c.query);
    EXPECT_EQ(text(u->getFragment()), c.fragment);
    EXPECT_EQ(u->isHierarchical(), c.hierarchical);
    EXPECT_EQ(u->isRelative(), !c.scheme.has_value());
    // The text form is built from the raw fields, so a parsed text comes back unchanged.
    EXPECT_EQ(form(*u), c.input);
}

const Text none = absent();

INSTANTIATE_TEST_SUITE_P(Texts, UriSplit, ::testing::Values(
    SplitCase{L"x://u@h:8080/a/b.txt?k=1&m=2#top", L"x", L"u@h:8080", L"u", L"h", L"8080", 8080,
              L"/a/b.txt", L"b.txt", L".txt", L"/a/", L"k=1&m=2", L"top", true},
    // A Windows path is just an opaque URI here: the drive letter is a scheme.
    SplitCase{L"c:\\dir\\f.txt", L"c", none, none, none, none, -1,
              L"\\dir\\f.txt", L"\\dir\\f.txt", L".txt", none, none, none, false},
    SplitCase{L"c:/dir/f.txt", L"c", none, none, none, none, -1,
              L"/dir/f.txt", L"f.txt", L".txt", L"/dir/", none, none, true},
    SplitCase{L"note:a?b#c", L"note", none, none, none, none, -1,
              L"a?b#c", L"a?b#c", none, none, none, none, false},
    SplitCase{L"file:///c:/dir/", L"file", L"", none, L"", none, -1,
              L"/c:/dir/", none, none, L"/c:/", none, none, true},
    SplitCase{L"a/b", none, none, none, none, none, -1, L"a/b", L"b", none, L"a/", none, none, true},
    SplitCase{L"?q", none, none, none, none, none, -1, none, none, none, none, L"q", none, true},
    SplitCase{L"#f", none, none, none, none, none, -1, none, none, none, none, none, L"f", true},
    SplitCase{L"x:", L"x", none, none, none, none, -1, L"", L"", none, none, none, none, false},
    // An empty port text leaves the authority unsplit.
    SplitCase{L"x://h:/p", L"x", L"h:", none, none, none, -1, L"/p", L"p", none, L"/", none, none, true},
    SplitCase{L"x://h:8a/p", L"x", L"h:8a", none, none, none, -1, L"/p", L"p", none, L"/", none, none, true},
    // Digits of other scripts pass the C library's digit test but are no number: no port.
    SplitCase{L"x://h:\u0661\u0662/p", L"x", L"h:\u0661\u0662", none, L"h", L"\u0661\u0662", -1, L"/p", L"p", none,
              L"/", none, none, true},
    SplitCase{L"x://[::1]:81/", L"x", L"[::1]:81", none, L"[::1]", L"81", 81, L"/", none, none, L"/", none, none, true},
    SplitCase{L"x://[::1]/", L"x", L"[::1]", none, L"[::1]", none, -1, L"/", none, none, L"/", none, none, true},
    SplitCase{L"x://a:b@h/", L"x", L"a:b@h", L"a:b", L"h", none, -1, L"/", none, none, L"/", none, none, true},
    SplitCase{L"x?", none, none, none, none, none, -1, L"x", L"x", none, none, L"", none, true},
    SplitCase{L"x:/a?", L"x", none, none, none, none, -1, L"/a", L"a", none, L"/", L"", none, true},
    SplitCase{L"x:/.profile", L"x", none, none, none, none, -1, L"/.profile", L".profile", L".profile", L"/", none, none, true}));

TEST(UriParse, EmptyTextIsEmptyButABareSchemeIsNot)
{
    EXPECT_TRUE(parse(L"")->isEmpty());
    EXPECT_TRUE(CURI().isEmpty());
    EXPECT_TRUE(CURI().isRelative());
    EXPECT_EQ(CURI().getPort(), -1);
    EXPECT_FALSE(parse(L"x:")->isEmpty());
    EXPECT_TRUE(parse(L"x:")->hasPath());
}

TEST(UriParse, DotSegmentsLeaveTheDecodedPathOnly)
{
    P<CURI> u = parse(L"/a/./b/../c");
    EXPECT_EQ(text(u->getRawPath()), L"/a/./b/../c");
    EXPECT_EQ(text(u->getPath()), L"/a/c");
    EXPECT_EQ(form(*u), L"/a/./b/../c");
    EXPECT_EQ(text(u->getFileName()), L"c");
    EXPECT_EQ(text(u->getFolderPart()), L"/a/./b/../");
}

TEST(UriParse, EscapedSlashIsOneSegment)
{
    P<CURI> u = parse(L"a%2Fb");
    EXPECT_EQ(text(u->getRawPath()), L"a%2Fb");
    EXPECT_EQ(text(u->getPath()), L"a/b");
    EXPECT_EQ(text(u->getRawFileName()), L"a%2Fb");
    EXPECT_EQ(text(u->getFileName()), L"a/b");
    EXPECT_FALSE(u->hasFolderPart());
}

TEST(UriParse, FolderPathGivesNameButNoFileName)
{
    P<CURI> u = parse(L"x:/a/b/");
    EXPECT_TRUE(u->isFolder());
    EXPECT_EQ(text(u->getName()), L"b");
    EXPECT_FALSE(u->hasFileName());
    EXPECT_FALSE(u->hasExtension());
    EXPECT_EQ(text(u->getFolderPart()), L"/a/");
}

TEST(UriEquality, ComparesTextFormsExactly)
{
    // Escaped non-ASCII characters are decoded before splitting; ASCII escapes are kept.
    P<CURI> escaped = parse(L"x:/%C3%A4");
    P<CURI> literal = parse(L"x:/\u00e4");
    EXPECT_TRUE(escaped->equals(*literal));
    EXPECT_EQ(text(escaped->getRawPath()), L"/\u00e4");
    EXPECT_FALSE(parse(L"x:/%41")->equals(*parse(L"x:/A")));
    EXPECT_FALSE(parse(L"x:/a")->equals(*parse(L"X:/a")));
    EXPECT_TRUE(parse(L"x:/a")->isEqualTo(*parse(L"x:/a")));
    EXPECT_FALSE(parse(L"x:/a")->equals(static_cast<const tavu::IURI*>(nullptr)));
}

TEST(UriEquality, SchemesAndExtensionsIgnoreCase)
{
    EXPECT_TRUE(parse(L"x:/a")->isScheme(String(L"X")));
    EXPECT_TRUE(parse(L"X:/a")->isScheme(String(L"x")));
    EXPECT_FALSE(parse(L"/a")->isScheme(String(L"")));
    EXPECT_TRUE(parse(L"x:/a.xml")->isExtension(String(L".XML")));
    EXPECT_FALSE(parse(L"x:/a.xml")->isExtension(String(L"")));
    EXPECT_TRUE(parse(L"x:/a")->isExtension(String(L"")));
    // Letters beyond ASCII fold as the strings fold them, not by the C library's locale.
    EXPECT_TRUE(parse(L"x:/a.\u00e4\u0434")->isExtension(String(L".\u00c4\u0414")));
    EXPECT_TRUE(parse(L"\u00e4x:/a")->isScheme(String(L"\u00c4X")));
    EXPECT_FALSE(parse(L"x:/a.ab")->isExtension(String(L".a")));
}

TEST(UriTextForms, AsciiFormEscapesNonAscii)
{
    P<CURI> u = parse(L"x:/\u00e4");
    EXPECT_EQ(text(u->toASCIIString()), L"x:/%C3%A4");
    EXPECT_EQ(form(*u), L"x:/\u00e4");
    // A character beyond the BMP is one code point of four UTF-8 bytes.
    EXPECT_EQ(text(parse(L"x:/\U0001F600")->toASCIIString()), L"x:/%F0%9F%98%80");
    EXPECT_EQ(text(u->toUTF8String()), L"x:/\u00e4");
}

TEST(UriRoot, RootAndInRoot)
{
    EXPECT_TRUE(parse(L"x:/")->isRoot());
    EXPECT_FALSE(parse(L"x:/a")->isRoot());
    EXPECT_TRUE(parse(L"x:/a")->isInRoot());
    EXPECT_TRUE(parse(L"x:/a/")->isInRoot());
    EXPECT_FALSE(parse(L"x:/a/b")->isInRoot());
}

TEST(UriDerived, ParentKeepsQueryAndFragment)
{
    P<tavu::IURI> parent = parse(L"x://h/a/b.txt?q")->getParent();
    ASSERT_TRUE(parent);
    EXPECT_EQ(form(*parent), L"x://h/a/?q");
    EXPECT_FALSE(parse(L"b.txt")->getParent());
    EXPECT_FALSE(parse(L"b.txt")->getFolder());
    P<tavu::IURI> root = parse(L"x:/")->getParent();
    ASSERT_TRUE(root);
    EXPECT_EQ(form(*root), L"x:/");
    P<CURI> folder = parse(L"x:/a/");
    P<tavu::IURI> copy = folder->getFolder();
    ASSERT_TRUE(copy);
    EXPECT_NE(static_cast<const void*>(copy.get()), static_cast<const void*>(folder.get()));
    EXPECT_TRUE(copy->equals(*folder));
}

TEST(UriDerived, CloneAndAssignCopyEveryFieldWithoutDecodingAgain)
{
    P<CURI> u = parse(L"x://u%40v@h:1/a%2541/b.c?k=%2541#f%25");
    P<tavu::IURI> c = u->clone();
    EXPECT_EQ(form(*c), form(*u));
    EXPECT_EQ(text(c->getPath()), L"/a%41/b.c");
    EXPECT_EQ(text(c->getUserInfo()), L"u@v");
    EXPECT_EQ(text(c->getFragment()), L"f%");
    EXPECT_EQ(c->getPort(), 1);
    CURI assigned;
    assigned = *static_cast<const tavu::IURI*>(u.get());
    EXPECT_EQ(text(assigned.getQuery()), L"k=%41");
}

struct ComponentsCase {
    const char* name;
    String scheme, path, host, port, userInfo, query, fragment;
    const wchar_t* textForm;
};

TEST(UriComponents, EscapesEachComponentWithItsSet)
{
    const std::vector<ComponentsCase> cases = {
        {"host adds a leading slash", String(L"file"), String(L"c:/a b"), String(L""), String(), String(), String(), String(),
         L"file:///c:/a%20b"},
        {"user info and port", String(L"x"), String(L"/p"), String(L"h"), String(L"80"), String(L"a b/c"), String(), String(),
         L"x://a%20b%2Fc@h:80/p"},
        {"query keeps ? and /", String(L"x"), String(L"/p"), String(), String(), String(), String(L"a b/c?d"), String(L"#"),
         L"x:/p?a%20b/c?d#%23"},
        {"no scheme is relative", String(), String(L"a/./b"), String(), String(), String(), String(), String(), L"a/b"},
    };
    for (const ComponentsCase& c : cases) {
        SCOPED_TRACE(c.name);
        CURI u(c.scheme, c.path, c.host, c.port, c.userInfo, c.query, c.fragment);
        EXPECT_EQ(form(u), c.textForm);
    }
    CURI withHost(String(L"file"), String(L"c:/a b"), String(L""), String(), String(), String(), String());
    EXPECT_EQ(text(withHost.getRawAuthority()), L"");
    EXPECT_EQ(text(withHost.getPath()), L"/c:/a b");
    EXPECT_EQ(text(withHost.getRawSchemeSpecificPart()), L"///c:/a%20b");
    EXPECT_TRUE(CURI(String(), String(L"a"), String(), String(), String(), String(), String()).isRelative());
}

TEST(UriComponents, NonNumericPortThrows)
{
    EXPECT_THROW(CURI(String(L"x"), String(L"/"), String(L"h"), String(L"80x"), String(), String(), String()),
                 tavu::CParseError);
    EXPECT_THROW(CURI(String(L"x"), String(L"/"), String(L"h"), String(L""), String(), String(), String()),
                 tavu::CParseError);
    EXPECT_EQ(CURI(String(L"x"), String(L"/"), String(L"h"), String(L"80"), String(), String(), String()).getPort(), 80);
}

TEST(UriQuery, SetQueryEscapesAndUpdatesTheSchemeSpecificPart)
{
    P<CURI> u = parse(L"x://h/p?old#f");
    u->setQuery(String(L"a b&c"));
    EXPECT_EQ(text(u->getRawQuery()), L"a%20b&c");
    EXPECT_EQ(text(u->getQuery()), L"a b&c");
    EXPECT_EQ(text(u->getRawSchemeSpecificPart()), L"//h/p?a%20b&c#f");
    EXPECT_EQ(form(*u), L"x://h/p?a%20b&c#f");
}

std::vector<std::wstring> names(const tavu::IURI& u)
{
    std::vector<std::wstring> out;
    P<tavu::IEnum> e = u.getQueryParameterNames();
    while (e->hasMoreElements()) {
        P<tavu::IBase> element = e->nextElement();
        out.push_back(text(String(tavu::dynamicCast<tavu::IString>(element.get()))).value_or(L"<null>"));
    }
    return out;
}

TEST(UriQuery, ParametersMatchNamesIgnoringCaseFirstWins)
{
    P<CURI> u = parse(L"x:/?A=1&a=2&b");
    EXPECT_EQ(text(u->getQueryParameter(String(L"a"))), L"1");
    EXPECT_EQ(text(u->getQueryParameter(String(L"b"))), absent());
    EXPECT_EQ(text(u->getQueryParameter(String(L"c"))), absent());
    EXPECT_EQ(names(*u), (std::vector<std::wstring>{L"A", L"a", L"b"}));
    EXPECT_EQ(text(parse(L"x:/?k=")->getQueryParameter(String(L"k"))), L"");
    EXPECT_TRUE(names(*parse(L"x:/")).empty());
    EXPECT_EQ(names(*parse(L"x:/?&a&")), (std::vector<std::wstring>{L"", L"a"}));
}

TEST(UriQuery, ValuesAreDecodedExactlyOnce)
{
    // An escaped "%" stays a "%", and an escaped "&" or "=" stays inside its value.
    P<CURI> u = parse(L"x:/?k=%2541&m=a%26b%3Dc&n%20x=1");
    EXPECT_EQ(text(u->getQueryParameter(String(L"k"))), L"%41");
    EXPECT_EQ(text(u->getQueryParameter(String(L"m"))), L"a&b=c");
    EXPECT_EQ(text(u->getQueryParameter(String(L"n x"))), L"1");
    EXPECT_EQ(names(*u), (std::vector<std::wstring>{L"k", L"m", L"n x"}));
}

} // namespace
