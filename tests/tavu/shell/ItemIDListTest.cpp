#include "ShellTestSupport.h"

#include "tavu/CParseError.h"
#include "tavu/CURI.h"
#include "tavu/CURIFormatError.h"
#include "tavu/CURITypeNotSupportedError.h"
#include "tavu/win32/CItemIDList.h"
#include "tavu/win32/shellIdURI.h"

#include <gtest/gtest.h>

#include <objbase.h>

#include <cstring>
#include <functional>
#include <string>

using namespace tavu;
using namespace tavu::win32;
using namespace shelltest;

namespace {

P<CItemIDList> ownedCopy(std::vector<std::uint8_t> bytes)
{
    return P<CItemIDList>::adopt(new CItemIDList(asList(bytes), true));
}

std::string uriText(const CItemIDList& list, bool asFolder)
{
    return utf8(itemIDListToURI(list, asFolder)->toString());
}

P<CItemIDList> parse(const char* text)
{
    return uriToItemIDList(CURI(String(text)));
}

std::string messageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const CException& e) {
        return utf8(e.getMessage());
    }
    return "<no exception>";
}

} // namespace

TEST(ItemIDListTest, SizesCountEveryItemAndTheTerminator)
{
    auto empty = rawList({});
    auto one = rawList({20});
    auto two = rawList({20, 30});
    EXPECT_EQ(getItemIDListSize(nullptr), 0u);
    EXPECT_EQ(getItemIDListSize(asList(empty)), 2u);
    EXPECT_EQ(getItemIDListSize(asList(one)), 22u);
    EXPECT_EQ(getItemIDListSize(asList(two)), 52u);
    EXPECT_EQ(nextItemID(&asList(one)->mkid), nullptr);
    EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(nextItemID(&asList(two)->mkid)), two.data() + 20);
}

TEST(ItemIDListTest, NullAndEmptyAreDifferentStatesThatBothGiveNoFirstItem)
{
    CItemIDList null;
    P<CItemIDList> empty = ownedCopy(rawList({}));
    EXPECT_TRUE(null.isNull());
    EXPECT_FALSE(null.isEmpty());
    EXPECT_EQ(null.get(), nullptr);
    EXPECT_FALSE(empty->isNull());
    EXPECT_TRUE(empty->isEmpty());
    EXPECT_EQ(empty->get(), nullptr);
    EXPECT_FALSE(null.removeLast());
    EXPECT_FALSE(empty->removeLast());
}

TEST(ItemIDListTest, CopiesAreDeepAndAppendingAndRemovingKeepTheTerminator)
{
    auto source = rawList({4, 6});
    CItemIDList list(asList(source), true);
    source[2] = 0xEE;  // the copy must not see this
    CItemIDList copy(list);
    EXPECT_EQ(bytesOf(copy.raw(), 12), rawList({4, 6}));

    auto third = rawList({5});
    copy.appendItem(&asList(third)->mkid);
    EXPECT_EQ(getItemIDListSize(copy.raw()), 17u);
    EXPECT_TRUE(copy.removeLast());
    EXPECT_EQ(bytesOf(copy.raw(), 12), rawList({4, 6}));

    CItemIDList nothing;
    nothing.append(CItemIDList());
    EXPECT_TRUE(nothing.isEmpty());
    nothing.append(list);
    EXPECT_EQ(bytesOf(nothing.raw(), 12), rawList({4, 6}));

    CItemIDList single(asList(third), true);
    EXPECT_TRUE(single.removeLast());
    EXPECT_TRUE(single.isEmpty());

    list = list;
    EXPECT_EQ(getItemIDListSize(list.raw()), 12u);
}

TEST(ItemIDListTest, TakingOverABlockFreesItWithTheObject)
{
    auto bytes = rawList({8});
    auto* block = static_cast<ITEMIDLIST*>(CoTaskMemAlloc(bytes.size()));
    std::memcpy(block, bytes.data(), bytes.size());
    P<CItemIDList> list = P<CItemIDList>::adopt(new CItemIDList(block, false));
    EXPECT_EQ(list->raw(), block);
}

TEST(ItemIDListTest, SplitGivesParentAndLastOrANullParentForTheDesktop)
{
    P<CItemIDList> parent, last;
    ownedCopy(rawList({4, 6, 8}))->split(parent, last);
    ASSERT_TRUE(parent && last);
    EXPECT_EQ(bytesOf(parent->raw(), 12), rawList({4, 6}));
    auto expectedLast = rawList({8});
    expectedLast[2] = expectedLast[3] = expectedLast[4] = expectedLast[5] = expectedLast[6] = expectedLast[7] = 3;
    EXPECT_EQ(bytesOf(last->raw(), 10), expectedLast);

    ownedCopy(rawList({}))->split(parent, last);
    EXPECT_FALSE(parent);
    ASSERT_TRUE(last);
    EXPECT_TRUE(last->isEmpty());

    CItemIDList().split(parent, last);
    EXPECT_FALSE(parent);
    EXPECT_TRUE(last->isNull());
}

TEST(ItemIDListTest, ListsBecomeShellIdURIs)
{
    std::vector<std::uint8_t> bytes = {4, 0, 0x1F, 0x50, 0, 0};
    CItemIDList item(asList(bytes), true);
    EXPECT_EQ(uriText(item, true), "shellid:/1f50/");
    EXPECT_EQ(uriText(item, false), "shellid:/1f50");
    EXPECT_EQ(uriText(CItemIDList(), false), "shellid:/");
    EXPECT_EQ(uriText(*ownedCopy(rawList({})), true), "shellid:/");
    EXPECT_EQ(uriText(*ownedCopy(rawList({3, 2, 4})), false), "shellid:/01//0303");
}

TEST(ItemIDListTest, ShellIdURIsReadBackAsLists)
{
    P<CItemIDList> list = parse("shellid:/1F50/");
    std::vector<std::uint8_t> expected = {4, 0, 0x1F, 0x50, 0, 0};
    EXPECT_EQ(bytesOf(list->raw(), 6), expected);
    EXPECT_TRUE(parse("shellid:/")->isNull());

    // An odd digit is dropped, an empty segment is an item of only its size.
    EXPECT_EQ(bytesOf(parse("shellid:/abc/")->raw(), 5), std::vector<std::uint8_t>({3, 0, 0xAB, 0, 0}));
    EXPECT_EQ(bytesOf(parse("shellid:/abc//ff")->raw(), 10),
              std::vector<std::uint8_t>({3, 0, 0xAB, 2, 0, 3, 0, 0xFF, 0, 0}));

    P<CItemIDList> round = ownedCopy(rawList({5, 2, 40}));
    P<CItemIDList> back = uriToItemIDList(*itemIDListToURI(*round, true));
    EXPECT_EQ(bytesOf(back->raw(), 49), bytesOf(round->raw(), 49));
}

TEST(ItemIDListTest, BadShellIdURIsThrowTheirErrors)
{
    EXPECT_EQ(messageOf([] { parse("shellid:1f50"); }), "The URI ('shellid:1f50') has an invalid format.");
    EXPECT_THROW(parse("shellid:1f50"), CURIFormatError);
    EXPECT_EQ(messageOf([] { parse("shellid:/1g"); }), "Error parsing hex data.");
    EXPECT_THROW(parse("shellid:/1g"), CParseError);
    EXPECT_EQ(messageOf([] { parse("file:///c:/a"); }), "This type of URI ('file:///c:/a') is not supported.");
    EXPECT_THROW(parse("file:///c:/a"), CURITypeNotSupportedError);
}

TEST(ItemIDListTest, ASegmentTooLongForItsSizeFieldIsAFormatError)
{
    std::string fits = "shellid:/" + std::string(2 * 65533, 'a');
    EXPECT_EQ(getItemIDListSize(parse(fits.c_str())->raw()), 65537u);
    std::string tooLong = "shellid:/" + std::string(2 * 65534, 'a');
    EXPECT_THROW(parse(tooLong.c_str()), CURIFormatError);
}
