// The JSON settings store: its file, its access rules, the kinds its loads accept, and files
// that survive damaged input and failed writes.
#include "SettingsTestSupport.h"
#include "TestFileStreams.h"

#include "tavu/CException.h"
#include "tavu/CFileAccessDeniedError.h"
#include "tavu/CInvalidObjectStateError.h"
#include "tavu/CJsonParser.h"
#include "tavu/CJsonValueStore.h"
#include "tavu/CJsonValueStoreFactory.h"
#include "tavu/CMemoryIOStream.h"
#include "tavu/CMethodNotImplementedError.h"
#include "tavu/CStreamError.h"
#include "tavu/CVariantMap.h"
#include "tavu/IMemoryBlock.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tavu;
using settingsTest::namesOf;
using settingsTest::wide;

namespace {

class JsonValueStoreTest : public ::testing::Test {
protected:
    void TearDown() override { settingsTest::failWritesAfter(-1); }

    P<IValueStore> open(const wchar_t* name = L"settings.json", StoreAccess flags = StoreAccess::ReadWrite)
    {
        CJsonValueStoreFactory factory;
        return factory.createValueStore(*folder.uri(name), flags);
    }
    std::string file(const wchar_t* name = L"settings.json") { return settingsTest::readFileBytes(folder.path(name)); }
    void put(const std::string& text, const wchar_t* name = L"settings.json") { settingsTest::writeFileBytes(folder.path(name), text); }

    settingsTest::TempFolder folder;
};

std::wstring accessError(const std::function<void()>& call)
{
    try {
        call();
    } catch (const CFileAccessDeniedError& e) {
        return wide(e.getMessage());
    }
    return L"no error";
}

// The text of the URI an access error names, or "none".
std::wstring accessErrorFile(const std::function<void()>& call)
{
    try {
        call();
    } catch (const CFileAccessDeniedError& e) {
        return e.getURI() ? wide(e.getURI()->toString()) : L"none";
    }
    return L"no error";
}

} // namespace

TEST_F(JsonValueStoreTest, WritesTheExampleAsOneObjectInKeyOrder)
{
    {
        P<IValueStore> store = open();
        store->storeString(String("Title"), String("Hello World"));
        store->storeInt(String("Count"), 42);
        store->storeInt64(String("Size"), -7);
        store->storeBool(String("Enabled"), true);
        store->storeDouble(String("Ratio"), 0.75);
        store->storeString(String("2nd key"), String("x"));
        P<IValueStore> window = store->getSubStore(String("Window"), StoreAccess::ReadWrite);
        window->storeInt(String("Left"), 10);
        window->getSubStore(String("Colors"), StoreAccess::ReadWrite)->storeString(String("Back"), String("white"));
        store->getSubStore(String("Empty"), StoreAccess::ReadWrite);
        EXPECT_FALSE(settingsTest::fileExists(folder.path(L"settings.json")));
        store->flush();
    }
    const std::string text = file();
    ASSERT_FALSE(text.empty());
    settingsTest::exportForLinuxCheck(L"settings-example.json", text);
    EXPECT_NE(text.substr(0, 3), "\xEF\xBB\xBF");
    // The members stand in this order in the text, as an order-keeping reader lists them.
    std::size_t at = 0;
    for (const char* key : {"\"2nd key\"", "\"Count\"", "\"Empty\"", "\"Enabled\"", "\"Ratio\"", "\"Size\"", "\"Title\"", "\"Window\""}) {
        const std::size_t found = text.find(key, at);
        ASSERT_NE(found, std::string::npos) << key;
        at = found;
    }
    CJsonParser parser;
    P<IVariant> root = parser.parse(fromUTF8(text.data(), static_cast<std::int32_t>(text.size())));
    CVariantMap* map = dynamicCast<CVariantMap>(root.get());
    ASSERT_NE(map, nullptr);
    P<CVariantMap> colors = map->getMap(String("Window"), nullptr)->getMap(String("Colors"), nullptr);
    EXPECT_EQ(wide(colors->getString(String("Back"), String())), L"white");
    EXPECT_EQ(map->getDouble(String("Ratio"), 0), 0.75);
}

TEST_F(JsonValueStoreTest, KindsThatEachLoadAccepts)
{
    put("{\"int\":5,\"dbl\":5.0,\"max\":2147483647,\"over\":2147483648,\"under\":-2147483649,\"min\":-2147483648,"
        "\"yes\":\"true\",\"one\":1,\"list\":[1],\"nothing\":null}");
    P<IValueStore> store = open();
    EXPECT_EQ(store->loadDouble(String("int"), -1, nullptr), 5.0);
    EXPECT_EQ(store->loadInt(String("dbl"), -1, nullptr), -1);
    EXPECT_EQ(store->loadInt(String("max"), -1, nullptr), 2147483647);
    EXPECT_EQ(store->loadInt(String("over"), -1, nullptr), -1);
    EXPECT_EQ(store->loadInt(String("under"), -1, nullptr), -1);
    EXPECT_EQ(store->loadInt(String("min"), -1, nullptr), -2147483647 - 1);
    EXPECT_EQ(store->loadInt64(String("over"), -1, nullptr), 2147483648LL);
    EXPECT_TRUE(store->loadBool(String("yes"), false, nullptr));
    EXPECT_FALSE(store->loadBool(String("one"), false, nullptr));
    EXPECT_EQ(wide(store->loadString(String("one"), String("dflt"), nullptr)), L"dflt");

    bool found = true;
    store->loadInt(String("over"), -1, &found);
    EXPECT_FALSE(found);
    store->loadString(String("yes"), String(), &found);
    EXPECT_TRUE(found);

    EXPECT_THROW(store->storeBinary(String("b"), "x", 1), CException);
    EXPECT_THROW(store->loadBinary(String("b"), nullptr, nullptr), CMethodNotImplementedError);

    // Arrays and nulls stay in the file untouched.
    store->storeInt(String("int"), 6);
    store->flush();
    EXPECT_NE(file().find("\"list\": [\n\t\t1\n\t]"), std::string::npos);
    EXPECT_NE(file().find("\"nothing\": null"), std::string::npos);
}

TEST_F(JsonValueStoreTest, DoublesComeBackAsDoubles)
{
    {
        P<IValueStore> store = open();
        store->storeDouble(String("three"), 3.0);
        store->storeDouble(String("third"), 1.0 / 3.0);
        store->storeDouble(String("big"), 1234567.0);
        store->flush();
    }
    P<IValueStore> store = open();
    EXPECT_EQ(store->loadDouble(String("three"), -1, nullptr), 3.0);
    EXPECT_EQ(store->loadDouble(String("third"), -1, nullptr), 1.0 / 3.0);
    EXPECT_EQ(store->loadDouble(String("big"), -1, nullptr), 1234567.0);
}

TEST_F(JsonValueStoreTest, SubStoresAreEntries)
{
    P<IValueStore> store = open();
    store->getSubStore(String("sub"), StoreAccess::ReadWrite)->storeInt(String("v"), 1);
    store->storeInt(String("a"), 2);
    EXPECT_TRUE(store->hasValue(String("sub")));
    EXPECT_TRUE(store->hasSubStore(String("sub")));
    EXPECT_FALSE(store->hasSubStore(String("a")));
    EXPECT_EQ(namesOf(store->enumValues()), (std::vector<std::wstring>{L"a", L"sub"}));
    EXPECT_EQ(namesOf(store->enumSubStores()), (std::vector<std::wstring>{L"sub"}));

    EXPECT_EQ(accessError([&] { store->getSubStore(String("sub"), StoreAccess::Write); }), L"No read access");
    EXPECT_EQ(store->getSubStore(String("missing"), StoreAccess::Read), nullptr);
    EXPECT_EQ(store->getSubStore(String("sub"), StoreAccess::Read)->loadInt(String("v"), 0, nullptr), 1);

    store->removeValue(String("sub"));
    EXPECT_FALSE(store->hasSubStore(String("sub")));
}

TEST_F(JsonValueStoreTest, AccessFlagsAreEnforced)
{
    put("{\"a\":1}");
    P<IValueStore> reading = open(L"settings.json", StoreAccess::Read);
    EXPECT_EQ(accessError([&] { reading->storeString(String("a"), String("x")); }), L"No write access");
    EXPECT_EQ(accessError([&] { reading->flush(); }), L"No write access");
    EXPECT_EQ(accessError([&] { reading->removeValue(String("a")); }), L"No write access");
    EXPECT_EQ(accessError([&] { reading->getSubStore(String("new"), StoreAccess::ReadWrite); }), L"No write access");
    EXPECT_FALSE(reading->hasValue(String("new")));
    P<CMemoryIOStream> out = P<CMemoryIOStream>::adopt(new CMemoryIOStream);
    reading->store(out.get());
    EXPECT_EQ(out->getSize(), 11);

    P<IValueStore> writing = open(L"settings.json", StoreAccess::Write);
    EXPECT_EQ(accessError([&] { writing->loadInt(String("a"), 0, nullptr); }), L"No read access");
    EXPECT_FALSE(writing->hasValue(String("a")));
    writing->storeInt(String("b"), 2);
    writing->flush();
    EXPECT_EQ(file(), "{\n\t\"b\": 2\n}");

    // The error names the store's file; a sub-store object has none of its own.
    const std::wstring path = wide(folder.uri(L"settings.json")->toString());
    EXPECT_EQ(accessErrorFile([&] { reading->storeString(String("a"), String("x")); }), path);
    EXPECT_EQ(accessErrorFile([&] { writing->loadInt(String("a"), 0, nullptr); }), path);
    EXPECT_EQ(accessErrorFile([&] { writing->getSubStore(String("new"), StoreAccess::Write)->loadInt(String("a"), 0, nullptr); }),
              L"none");
}

TEST_F(JsonValueStoreTest, OddFilesGiveEmptyStores)
{
    {
        P<IValueStore> store = open();
        EXPECT_TRUE(namesOf(store->enumValues()).empty());
    }
    EXPECT_FALSE(settingsTest::fileExists(folder.path(L"settings.json")));

    put("");
    EXPECT_TRUE(namesOf(open()->enumValues()).empty());
    put("[1, 2]");
    P<IValueStore> store = open();
    EXPECT_TRUE(namesOf(store->enumValues()).empty());
    store->flush();
    EXPECT_EQ(file(), "{\n\n}");

    // load detaches the store from its file.
    P<CMemoryIOStream> source = P<CMemoryIOStream>::adopt(new CMemoryIOStream);
    source->write("{\"m\":\"\xC3\xA9\"}", 10);
    source->seek(0);
    store->load(source.get());
    EXPECT_EQ(wide(store->loadString(String("m"), String(), nullptr)), L"\u00e9");
    store->flush();
    EXPECT_EQ(file(), "{\n\n}");
}

TEST_F(JsonValueStoreTest, DamagedFileIsReportedAndLeftAsItWas)
{
    for (const std::string& text : {std::string("{\"a\":1,}"), std::string("{\"a\":True}"), std::string("{\"a\":")}) {
        put(text);
        EXPECT_THROW(open(), CError) << text;
        EXPECT_EQ(file(), text);
    }
    put("{\"a\":1}");
    P<IValueStore> store = open();
    put("{\"a\":");
    EXPECT_THROW(store->reload(), CError);
    EXPECT_EQ(store->loadInt(String("a"), 0, nullptr), 1);
}

TEST_F(JsonValueStoreTest, FailedWriteLeavesTheOldFile)
{
    settingsTest::TestStreamsOnly testStreams;
    P<IValueStore> store = open();
    store->storeString(String("kept"), String("old"));
    store->flush();
    const std::string before = file();

    store->storeString(String("added"), String("a longer value than the limit allows"));
    settingsTest::failWritesAfter(12);
    EXPECT_THROW(store->flush(), CStreamError);
    EXPECT_EQ(file(), before);
    EXPECT_FALSE(settingsTest::fileExists(folder.path(L"settings.json.tmp")));

    settingsTest::failWritesAfter(-1);
    store->flush();
    EXPECT_TRUE(open()->hasValue(String("added")));
}

TEST_F(JsonValueStoreTest, AssignToCopiesEveryKindRecursively)
{
    put("{\"s\":\"x\",\"i\":7,\"d\":0.5,\"b\":false,\"sub\":{\"deep\":{\"v\":1}},\"list\":[1]}");
    P<IValueStore> from = open();
    P<IValueStore> to = open(L"copy.json");
    from->assignTo(to.get());
    EXPECT_EQ(namesOf(to->enumValues()), (std::vector<std::wstring>{L"b", L"d", L"i", L"s", L"sub"}));
    EXPECT_EQ(to->getSubStore(String("sub"), StoreAccess::Read)->getSubStore(String("deep"), StoreAccess::Read)->loadInt(String("v"), 0, nullptr), 1);
    EXPECT_EQ(to->loadDouble(String("d"), 0, nullptr), 0.5);
}

// A sub-store object stands on the map its parent held under its name when it was made; once
// that map has left the tree (removed, replaced by a value or by a reload), a change through
// the object would reach no file, so it is refused and the object reads as empty.
TEST_F(JsonValueStoreTest, SubStoresOfRemovedReplacedOrReloadedEntriesAreDetached)
{
    P<IValueStore> store = open();
    P<IValueStore> a = store->getSubStore(String("a"), StoreAccess::ReadWrite);
    P<IValueStore> deep = a->getSubStore(String("deep"), StoreAccess::ReadWrite);
    P<IValueStore> replaced = store->getSubStore(String("replaced"), StoreAccess::ReadWrite);
    P<IValueStore> other = store->getSubStore(String("other"), StoreAccess::ReadWrite);
    deep->storeInt(String("v"), 1);
    replaced->storeInt(String("v"), 1);
    other->storeInt(String("v"), 3);
    store->flush();

    store->removeSubStore(String("a"));
    store->storeInt(String("replaced"), 5);
    for (IValueStore* detached : {deep.get(), a.get(), replaced.get()}) {
        EXPECT_THROW(detached->storeInt(String("v"), 2), CInvalidObjectStateError);
        EXPECT_THROW(detached->removeValue(String("v")), CInvalidObjectStateError);
        EXPECT_EQ(detached->loadInt(String("v"), 7, nullptr), 7);
        EXPECT_TRUE(namesOf(detached->enumValues()).empty());
        EXPECT_EQ(detached->getSubStore(String("deep"), StoreAccess::ReadWrite), nullptr);
    }
    other->storeInt(String("v"), 4);
    EXPECT_EQ(store->getSubStore(String("other"), StoreAccess::Read)->loadInt(String("v"), 0, nullptr), 4);

    store->reload();
    EXPECT_THROW(other->storeInt(String("v"), 5), CInvalidObjectStateError);
    P<IValueStore> again = store->getSubStore(String("other"), StoreAccess::ReadWrite);
    EXPECT_EQ(again->loadInt(String("v"), 0, nullptr), 3);
    again->storeInt(String("v"), 6);
    store->flush();
    EXPECT_EQ(open()->getSubStore(String("other"), StoreAccess::Read)->loadInt(String("v"), 0, nullptr), 6);

    // A sub-store object's load replaces its entry in the tree, which the next flush writes.
    P<CMemoryIOStream> source = P<CMemoryIOStream>::adopt(new CMemoryIOStream);
    source->write("{\"w\":9}", 7);
    source->seek(0);
    again->load(source.get());
    again->storeInt(String("x"), 1);
    store->flush();
    EXPECT_EQ(namesOf(open()->getSubStore(String("other"), StoreAccess::Read)->enumValues()),
              (std::vector<std::wstring>{L"w", L"x"}));
}
