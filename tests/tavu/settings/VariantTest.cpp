// Variant maps: key order by code point, one entry per key, typed getters that convert
// nothing, and deep copies that share nothing mutable.
#include "tavu/CInvalidArgError.h"
#include "tavu/CVariantArray.h"
#include "tavu/CVariantBoolean.h"
#include "tavu/CVariantDouble.h"
#include "tavu/CVariantInt64.h"
#include "tavu/CVariantMap.h"
#include "tavu/CVariantNull.h"
#include "tavu/CVariantString.h"
#include "tavu/IString.h"
#include "tavu/cast.h"
#include "tavu/stringConv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tavu;

namespace {

// Returns the keys in the order the map gives them, unsorted here, so that the tests can check
// that order. Each key is copied from a bare pointer and would end at a zero character.
std::vector<std::wstring> keysOf(const CVariantMap& map)
{
    std::vector<std::wstring> out;
    P<CArray> keys = map.keys();
    for (std::int32_t i = 0; i < keys->size(); ++i) {
        String key = toWChar(String(dynamicCast<IString>(keys->get(i))));
        out.emplace_back(wideText(key));
    }
    return out;
}

// Unlike keysOf, this takes the length from the string, so a zero character inside the text does
// not cut it short.
std::wstring wide(const String& s)
{
    String w = toWChar(s);
    return std::wstring(wideText(w), static_cast<std::size_t>(w.byteLength() / 2));
}

} // namespace

TEST(VariantMap, KeysComeInCodePointOrderAndCompareCaseSensitively)
{
    CVariantMap map;
    for (const wchar_t* key : {L"b", L"\u00e9", L"a", L"B"}) map.set(String(key), std::int64_t(1));
    EXPECT_EQ(keysOf(map), (std::vector<std::wstring>{L"B", L"a", L"b", L"\u00e9"}));

    map.set(String("name"), String("x"));
    EXPECT_FALSE(map.has(String("Name")));
    EXPECT_EQ(map.get(String("Name")), nullptr);
}

TEST(VariantMap, StoringTwiceKeepsOneEntryAndReleasesTheFirstValue)
{
    CVariantMap map;
    // The neighbours "a" and "z" put "k" in the middle, so a replacement that added a second entry
    // or disturbed the order would show in the key list.
    map.set(String("a"), std::int64_t(1));
    P<IVariant> first = P<IVariant>::adopt(new CVariantString(String("first")));
    map.set(String("k"), first);
    map.set(String("z"), true);
    // A plain pointer adds nothing to the count: the 2 is made up of the test's own handle and the
    // map's. After the replacement only the handle is left, and it keeps this pointer valid.
    const auto* counted = dynamic_cast<CReferencable*>(first.get());
    EXPECT_EQ(counted->referenceCount(), 2);

    map.set(String("k"), String("second"));
    EXPECT_EQ(counted->referenceCount(), 1);
    EXPECT_EQ(keysOf(map), (std::vector<std::wstring>{L"a", L"k", L"z"}));
    EXPECT_EQ(wide(map.getString(String("k"), String("-"))), L"second");

    // The result is the number of entries removed, so a key that is already gone gives 0 rather
    // than an error.
    EXPECT_EQ(map.remove(String("k")), 1);
    EXPECT_EQ(map.remove(String("k")), 0);
    EXPECT_EQ(keysOf(map), (std::vector<std::wstring>{L"a", L"z"}));
}

TEST(VariantMap, TypedGettersAcceptOnlyTheirOwnKind)
{
    CVariantMap map;
    map.set(String("int"), std::int64_t(5));
    map.set(String("double"), 5.0);
    map.set(String("bool"), true);
    map.set(String("text"), String("true"));

    // Each default differs from what a conversion would give: the integer 5 read as a double must
    // yield -1.0, not 5.0, and the text "true" must yield false.
    EXPECT_EQ(map.getDouble(String("int"), -1.0), -1.0);
    EXPECT_EQ(map.getInt64(String("double"), -1), -1);
    EXPECT_EQ(wide(map.getString(String("bool"), String("dflt"))), L"dflt");
    EXPECT_EQ(map.getBoolean(String("text"), false), false);
    EXPECT_EQ(map.getInt64(String("missing"), 9), 9);

    EXPECT_EQ(map.getInt64(String("int"), -1), 5);
    EXPECT_EQ(map.getDouble(String("double"), -1.0), 5.0);
    EXPECT_TRUE(map.getBoolean(String("bool"), false));
    EXPECT_EQ(map.getMap(String("int"), nullptr), nullptr);
}

TEST(Variant, TextForms)
{
    // A nested array adds no brackets: 1 followed by the array of 2 and 3 reads "1, 2, 3", the
    // same as a flat array of three.
    P<CVariantArray> inner = P<CVariantArray>::adopt(new CVariantArray);
    inner->append(P<IVariant>::adopt(new CVariantInt64(2)));
    inner->append(P<IVariant>::adopt(new CVariantInt64(3)));
    CVariantArray outer;
    outer.append(P<IVariant>::adopt(new CVariantInt64(1)));
    outer.append(inner);
    EXPECT_EQ(wide(outer.asString()), L"1, 2, 3");
    EXPECT_EQ(wide(CVariantArray().asString()), L"");
    EXPECT_EQ(wide(CVariantMap().asString()), L"");
    EXPECT_EQ(wide(CVariantString(String("say \"hi\"")).asString()), L"say \"hi\"");
    // The text form keeps six significant digits, so 1234567 cannot be recovered from it.
    EXPECT_EQ(wide(CVariantDouble(1234567.0).asString()), L"1.23457e+06");
    EXPECT_EQ(wide(CVariantInt64(-7).asString()), L"-7");
    EXPECT_EQ(wide(CVariantNull().asString()), L"null");

    // The entries are stored as b, a and written as a, b, since the text follows the map's key
    // order.
    CVariantMap map;
    map.set(String("b"), false);
    map.set(String("a"), std::int64_t(1));
    EXPECT_EQ(wide(map.asString()), L"Key: a\nValue: 1\nKey: b\nValue: false\n");
}

TEST(Variant, DeepCopySharesNoContainer)
{
    P<CVariantMap> map = P<CVariantMap>::adopt(new CVariantMap);
    P<CVariantArray> list = P<CVariantArray>::adopt(new CVariantArray);
    list->append(P<IVariant>::adopt(new CVariantInt64(1)));
    map->set(String("list"), list);

    P<IVariant> copy = map->clone();
    CVariantMap* copied = dynamicCast<CVariantMap>(copy.get());
    ASSERT_NE(copied, nullptr);
    // A borrowed pointer: the handle returned by get() ends with this statement, and the copied
    // map keeps the list alive.
    CVariantArray* copiedList = dynamicCast<CVariantArray>(copied->get(String("list")).get());
    ASSERT_NE(copiedList, nullptr);
    EXPECT_NE(copiedList, list.get());
    // Changes the original only after cloning. With a shared list the copy would now hold two
    // elements as well.
    list->append(P<IVariant>::adopt(new CVariantInt64(2)));
    EXPECT_EQ(copiedList->size(), 1);
    EXPECT_EQ(wide(copiedList->asString()), L"1");
}

TEST(VariantArray, IndexOutsideTheElementsIsRefused)
{
    CVariantArray array;
    array.append(P<IVariant>::adopt(new CVariantNull));
    EXPECT_NO_THROW(array.get(0));
    // With one element, index 0 is the only valid one; an index equal to the size is already
    // outside.
    EXPECT_THROW(array.get(1), CInvalidArgError);
    EXPECT_THROW(array.get(-1), CInvalidArgError);
}
