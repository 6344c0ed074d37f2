#include "Items.h"

#include "tavu/CArray.h"
#include "tavu/CCastError.h"
#include "tavu/CEndOfEnumError.h"
#include "tavu/CInt.h"
#include "tavu/CValueList.h"
#include "tavu/IInt.h"
#include "tavu/IString.h"
#include "tavu/TSimpleHashTable.h"
#include "tavu/emptyStrings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

namespace containers_test {
namespace {

std::multiset<std::string> namesOf(const IValueList& list)
{
    std::multiset<std::string> names;
    P<IConstEnum> e = list.getNames();
    while (e->hasMoreElements()) {
        PC<IBase> name = e->nextConstElement();
        names.insert(narrow(String(const_cast<IString*>(dynamic_cast<const IString*>(name.get())))));
    }
    return names;
}

P<CValueList> makeList(bool caseSensitive)
{
    return P<CValueList>::adopt(new CValueList(caseSensitive));
}

TEST(SimpleHashTable, GrowsBeforeTheLoadFactorIsReached)
{
    TSimpleHashTable<int, int> table;
    std::vector<std::int32_t> bucketsAfter;
    for (int i = 0; i < 32; ++i) {
        auto same = [i](int key) { return key == i; };
        EXPECT_EQ(table.find(static_cast<std::uint32_t>(i), same), nullptr);
        table.insert(static_cast<std::uint32_t>(i), i, i * 10);
        bucketsAfter.push_back(table.bucketCount());
    }
    EXPECT_EQ(bucketsAfter[0], 10);
    EXPECT_EQ(bucketsAfter[6], 10) << "7 entries fit 10 buckets";
    EXPECT_EQ(bucketsAfter[7], 20) << "the 8th insertion grows first";
    EXPECT_EQ(bucketsAfter[14], 20);
    EXPECT_EQ(bucketsAfter[15], 40);
    EXPECT_EQ(bucketsAfter[31], 80);
    for (int i = 0; i < 32; ++i) {
        auto* node = table.find(static_cast<std::uint32_t>(i), [i](int key) { return key == i; });
        ASSERT_NE(node, nullptr) << i;
        EXPECT_EQ(node->value, i * 10);
    }
    EXPECT_TRUE(table.remove(5u, [](int key) { return key == 5; }));
    EXPECT_FALSE(table.remove(5u, [](int key) { return key == 5; }));
    EXPECT_EQ(table.count(), 31);
    EXPECT_EQ(table.bucketCount(), 80) << "removal never shrinks";
    table.clear();
    EXPECT_EQ(table.bucketCount(), 0);
    table.insert(1u, 1, 1);
    EXPECT_EQ(table.bucketCount(), 10);
}

TEST(ValueList, CaseOfNames)
{
    P<CItem> a = item('a'), b = item('b');
    P<CValueList> insensitive = makeList(false);
    EXPECT_TRUE(insensitive->set("Name", a.get()));
    EXPECT_FALSE(insensitive->set("NAME", b.get()));
    EXPECT_EQ(keyOf(insensitive->get("name").get()), "b");
    EXPECT_TRUE(insensitive->contains("name"));
    EXPECT_EQ(namesOf(*insensitive), (std::multiset<std::string>{"Name"}));
    EXPECT_TRUE(insensitive->remove("nAmE"));
    EXPECT_FALSE(insensitive->contains("Name"));

    P<CValueList> sensitive = makeList(true);
    EXPECT_TRUE(sensitive->set("Name", a.get()));
    EXPECT_TRUE(sensitive->set("NAME", b.get()));
    EXPECT_FALSE(sensitive->contains("name"));
    EXPECT_EQ(namesOf(*sensitive), (std::multiset<std::string>{"NAME", "Name"}));
}

TEST(ValueList, TypedGettersConvert)
{
    P<CValueList> list = makeList(true);
    list->setInt("int", 7);
    list->setInt64("wide", (std::int64_t{1} << 32) + 1);
    list->setDouble("negative", -2.7);
    list->setDouble("huge", 1e20);
    list->setDouble("nan", std::numeric_limits<double>::quiet_NaN());
    list->setFloat("float", 2.5f);
    list->setBool("bool", true);
    list->set("null", nullptr);

    EXPECT_EQ(list->getDouble("int", 0.5), 7.0);
    EXPECT_EQ(list->getInt64("int", 0), 7);
    EXPECT_EQ(list->getFloat("int", 0), 7.0f);
    EXPECT_TRUE(list->getBool("int", true)) << "an integer is no boolean: the default";
    EXPECT_FALSE(list->getBool("int", false));
    EXPECT_EQ(narrow(list->getString("int", "dflt")), "dflt");
    EXPECT_EQ(list->getInt("wide", 0), 1);
    EXPECT_EQ(list->getInt("negative", 0), -2);
    EXPECT_EQ(list->getInt64("negative", 0), -2);
    EXPECT_EQ(list->getInt("huge", 0), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(list->getInt64("huge", 0), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(list->getInt("nan", 0), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(list->getInt("float", 0), 2);
    EXPECT_EQ(list->getDouble("float", 0), 2.5);
    EXPECT_EQ(list->getFloat("wide", 0), 4294967296.0f);
    list->setDouble("tenth", 0.1);
    EXPECT_EQ(list->getFloat("tenth", 0), 0.1f) << "rounded to the nearest float";
    EXPECT_TRUE(list->getBool("bool", false));
    EXPECT_EQ(list->getInt("bool", 9), 9);

    EXPECT_TRUE(list->contains("null"));
    EXPECT_EQ(list->get("null").get(), nullptr);
    EXPECT_EQ(list->getInt("null", 3), 3);
    EXPECT_EQ(list->getDouble("null", 1.5), 1.5);
    EXPECT_EQ(list->getInt("absent", 4), 4);
    EXPECT_EQ(list->getURI("absent", nullptr).get(), nullptr);
    EXPECT_EQ(list->getValueList("absent", nullptr).get(), nullptr);
    EXPECT_EQ(list->getValueList("int", list.get()).get(), static_cast<IValueList*>(list.get()));
}

TEST(ValueList, SettersMakeNewBoxesThatListsShare)
{
    P<CValueList> list = makeList(false);
    EXPECT_TRUE(list->setInt("n", 1));
    P<IBase> first = list->get("n");
    EXPECT_FALSE(list->setInt("N", 2));
    EXPECT_NE(list->get("n").get(), first.get()) << "a setter never reuses the stored box";

    P<IValueList> copy = list->clone();
    EXPECT_FALSE(copy->isCaseSensitive());
    EXPECT_EQ(copy->get("N").get(), list->get("n").get());
    dynamic_cast<IInt*>(copy->get("n").get())->setValue(42);
    EXPECT_EQ(list->getInt("n", 0), 42) << "both lists hold the same box";
}

TEST(ValueList, Strings)
{
    P<CValueList> list = makeList(true);
    String value("text");
    list->setString("s", value);
    EXPECT_EQ(narrow(list->getString("s", "dflt")), "text");
    EXPECT_EQ(list->get("s").get(), static_cast<IBase*>(value.get())) << "the string object is shared";
    EXPECT_EQ(narrow(list->getString("s")), "text");
    EXPECT_TRUE(list->getString("absent").isNull());

    list->setString("null", String());
    EXPECT_EQ(narrow(list->getString("null", "dflt")), "dflt") << "a shared null string reads as absent";
    list->setString("empty", String::emptyUTF8());
    EXPECT_EQ(narrow(list->getString("empty", "dflt")), "");
}

TEST(ValueList, ArraysOfValueLists)
{
    P<CValueList> list = makeList(true);
    EXPECT_EQ(list->getValueLists("absent")->getCount(), 0);

    P<CValueList> inner = makeList(true);
    P<CArray> mixed = makeArray(__FILE__, __LINE__);
    mixed->append(inner.get());
    mixed->append(String("not a list").get());
    EXPECT_TRUE(list->setValueLists("lists", mixed));
    P<IBase> stored = list->get("lists");
    EXPECT_NE(stored.get(), static_cast<IBase*>(mixed.get())) << "the caller's array is not stored";
    P<IArray> lists = list->getValueLists("lists");
    ASSERT_EQ(lists->getCount(), 2);
    EXPECT_EQ(lists->get(0), static_cast<IBase*>(static_cast<IValueList*>(inner.get())));
    EXPECT_EQ(lists->get(1), nullptr);
    EXPECT_EQ(mixed->getCount(), 2) << "the given array is left as it was";

    list->set("bad", mixed.get());
    EXPECT_THROW(list->getValueLists("bad"), CCastError);
}

TEST(ValueList, AssignFromItselfKeepsTheEntries)
{
    P<CValueList> list = makeList(false);
    list->setInt("a", 1);
    list->setInt("b", 2);
    IValueList& result = list->assign(*list);
    EXPECT_EQ(&result, static_cast<IValueList*>(list.get()));
    EXPECT_EQ(list->getInt("a", 0), 1);
    EXPECT_EQ(list->getInt("b", 0), 2);

    P<CValueList> other = makeList(true);
    other->setInt("old", 0);
    other->assign(*list);
    EXPECT_FALSE(other->isCaseSensitive());
    EXPECT_FALSE(other->contains("old"));
    EXPECT_EQ(other->getInt("A", 0), 1);
}

TEST(ValueList, NameEnumerator)
{
    P<CValueList> empty = makeList(true);
    P<IConstEnum> none = empty->getNames();
    EXPECT_FALSE(none->hasMoreElements());
    EXPECT_EQ(none->getCount(), -1);
    EXPECT_THROW(none->nextConstElement(), CEndOfEnumError);

    int before = CItem::alive;
    P<CValueList> list = makeList(false);
    for (char c = 'a'; c <= 'l'; ++c) list->set(String(std::string(1, c).c_str()), item(c).get());
    P<IConstEnum> names = list->getNames();
    std::multiset<std::string> seen;
    while (names->hasMoreElements()) seen.insert(narrow(String(dynamic_cast<IString*>(const_cast<IBase*>(names->nextConstElement().get())))));
    EXPECT_EQ(seen.size(), 12u);
    EXPECT_EQ(*seen.begin(), "a");

    // The enumerator holds its list: dropping the last other reference keeps it readable.
    list = nullptr;
    EXPECT_EQ(CItem::alive, before + 12);
    names->reset();
    int count = 0;
    while (names->hasMoreElements()) {
        names->nextConstElement();
        ++count;
    }
    EXPECT_EQ(count, 12);
    names = nullptr;
    EXPECT_EQ(CItem::alive, before);
}

} // namespace
} // namespace containers_test
