// The XML settings store: the documented file layout, names that stay valid XML, values that
// come back unchanged, and files that survive damaged input and failed writes.
#include "SettingsTestSupport.h"
#include "TestFileStreams.h"

#include "tavu/CInvalidObjectStateError.h"
#include "tavu/CMemoryBlock.h"
#include "tavu/CMethodNotImplementedError.h"
#include "tavu/CParseError.h"
#include "tavu/CStreamError.h"
#include "tavu/CXmlValueStore.h"
#include "tavu/CXmlValueStoreFactory.h"
#include "tavu/IMemoryBlock.h"
#include "tavu/numberConv.h"

#include "tinyxml.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tavu;
using settingsTest::namesOf;
using settingsTest::wide;

namespace {

class XmlValueStoreTest : public ::testing::Test {
protected:
    // The write limit is shared by the whole process, so a test that stops early would otherwise
    // make the writes of later tests fail.
    void TearDown() override { settingsTest::failWritesAfter(-1); }

    // The factory ends with this call, so the returned store has to work without it.
    P<IValueStore> open(const wchar_t* name = L"settings.xml", StoreAccess flags = StoreAccess::ReadWrite)
    {
        CXmlValueStoreFactory factory;
        return factory.createValueStore(*folder.uri(name), flags);
    }
    // Reads the disk anew on each call and so shows what has been saved so far, even while a store
    // is still open.
    std::string file(const wchar_t* name = L"settings.xml") { return settingsTest::readFileBytes(folder.path(name)); }

    // Belongs to the fixture, so each test gets its own folder, and the stores local to a test are
    // gone before it is deleted.
    settingsTest::TempFolder folder;
};

// Values are attributes in the order they were stored, and sub-stores are child elements indented
// by one tab per level. "2nd key" becomes __L__2nd__32__key, as a name may not begin with a digit
// and 32 is the code of the space. The bytes 1, 2, 3 are the 6-bit groups 0, 16, 8, 3, which
// Base64 writes as AQID.
const char ExampleFile[] =
    "\xEF\xBB\xBF"
    "<valuestore Title=\"Hello World\" Count=\"42\" Size=\"-7\" Enabled=\"true\" Ratio=\"0.75\" Data=\"AQID\" __L__2nd__32__key=\"x\">\n"
    "\t<Window Left=\"10\">\n"
    "\t\t<Colors Back=\"white\" />\n"
    "\t</Window>\n"
    "\t<Empty />\n"
    "</valuestore>\n";

} // namespace

TEST_F(XmlValueStoreTest, WritesTheDocumentedExample)
{
    {
        // The inner block releases the stores before the file is compared and opened again.
        P<IValueStore> store = open();
        store->storeString(String("Title"), String("Hello World"));
        store->storeInt(String("Count"), 42);
        store->storeInt64(String("Size"), -7);
        store->storeBool(String("Enabled"), true);
        store->storeDouble(String("Ratio"), 0.75);
        const std::uint8_t data[] = {1, 2, 3};
        store->storeBinary(String("Data"), data, 3);
        store->storeString(String("2nd key"), String("x"));
        P<IValueStore> window = store->getSubStore(String("Window"), StoreAccess::ReadWrite);
        window->storeInt(String("Left"), 10);
        window->getSubStore(String("Colors"), StoreAccess::ReadWrite)->storeString(String("Back"), String("white"));
        // Asking for a missing sub-store with write access creates its element, even if nothing is
        // ever stored in it.
        store->getSubStore(String("Empty"), StoreAccess::ReadWrite);
    }
    const std::string bytes = file();
    EXPECT_EQ(bytes, ExampleFile);
    settingsTest::exportForLinuxCheck(L"settings-example.xml", bytes);

    // The file is well-formed for an independent reader, which finds the encoded name.
    TiXmlDocument document;
    document.Parse(bytes.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
    // Has to stop the test on failure, because the root element is used right after it.
    ASSERT_FALSE(document.Error()) << document.ErrorDesc();
    const TiXmlElement* root = document.RootElement();
    EXPECT_STREQ(root->Attribute("Data"), "AQID");
    EXPECT_NE(root->Attribute("__L__2nd__32__key"), nullptr);

    P<IValueStore> back = open();
    // Values and sub-stores are listed in file order, not sorted, and under their decoded names.
    EXPECT_EQ(namesOf(back->enumValues()), (std::vector<std::wstring>{L"Title", L"Count", L"Size", L"Enabled", L"Ratio", L"Data", L"2nd key"}));
    EXPECT_EQ(namesOf(back->enumSubStores()), (std::vector<std::wstring>{L"Window", L"Empty"}));
    EXPECT_EQ(back->getSubStore(String("Window"), StoreAccess::Read)->getSubStore(String("Colors"), StoreAccess::Read)
                  ->loadString(String("Back"), String(), nullptr) == "white", true);
    P<IMemoryBlock> data = back->loadBinary(String("Data"), nullptr, nullptr);
    ASSERT_EQ(data->getSize(), 3);
    EXPECT_EQ(data->getConstData()[2], 3);
}

TEST_F(XmlValueStoreTest, TextsOfValues)
{
    P<IValueStore> store = open();
    // Only the exact text "true" reads as true. The default passed here is true, so the false
    // results come from the stored words and not from the default.
    for (const char* word : {"TRUE", "1", "yes"}) {
        store->storeString(String("flag"), String(word));
        EXPECT_FALSE(store->loadBool(String("flag"), true, nullptr)) << word;
    }
    store->storeString(String("flag"), String("true"));
    EXPECT_TRUE(store->loadBool(String("flag"), false, nullptr));

    // A value that is present but empty reads as 0 and not as the default 5, which is for missing
    // values only. Text with anything after the digits throws.
    store->storeString(String("n"), String::emptyUTF8());
    EXPECT_EQ(store->loadInt(String("n"), 5, nullptr), 0);
    store->storeString(String("n"), String("12x"));
    EXPECT_THROW(store->loadInt(String("n"), 5, nullptr), CParseError);
    // Starts as true so that the check notices if the store leaves it untouched.
    bool found = true;
    EXPECT_EQ(store->loadInt(String("missing"), 5, &found), 5);
    EXPECT_FALSE(found);

    // Base64 writes four characters for every three bytes and pads the rest: one byte takes two
    // equal signs, two bytes take one. The bytes 0 and 1 give the 6-bit groups 0, 0, 4 and so
    // "AAE=".
    struct Binary {
        std::int32_t count;
        const char* text;
    } binaries[] = {{1, "AA=="}, {2, "AAE="}, {3, "AAEC"}, {4, "AAECAw=="}};
    const std::uint8_t bytes[] = {0, 1, 2, 3};
    for (const Binary& b : binaries) {
        store->storeBinary(String("bin"), bytes, b.count);
        EXPECT_EQ(wide(store->loadString(String("bin"), String(), nullptr)), wide(String(b.text)));
        EXPECT_EQ(store->loadBinary(String("bin"), nullptr, nullptr)->getSize(), b.count);
    }
    P<CMemoryBlock> fallback = P<CMemoryBlock>::adopt(new CMemoryBlock(7, nullptr));
    // An empty binary value cannot be told from a missing one when loading: the caller's own
    // fallback block comes back, compared here by pointer.
    store->storeBinary(String("bin"), bytes, 0);
    EXPECT_EQ(store->loadBinary(String("bin"), fallback.get(), nullptr).get(), fallback.get());
    EXPECT_THROW(store->storeBinary(String("bin"), fallback.get()), CMethodNotImplementedError);
    EXPECT_THROW(store->assignTo(store.get()), CMethodNotImplementedError);
}

TEST_F(XmlValueStoreTest, DoublesAndTextComeBackUnchangedAfterReopening)
{
    // Compared for exact equality after reopening, so the text must carry enough digits: 1.0 / 3.0
    // needs more than the six that "%g" writes, and 1234567 would come back as 1234570. Infinity
    // has to survive too.
    const double doubles[] = {1234567.0, 0.1, 1.0 / 3.0, -2.5e-300, 1e21, 0.0, std::numeric_limits<double>::infinity()};
    // XML readers turn raw line breaks and tabs inside attribute values into spaces, and the
    // characters of the third text would break the markup if written as they are.
    const wchar_t* texts[] = {L"caf\u00e9 \U0001F600", L"\u4e2d\u6587", L"a<b>&\"'", L"line\nbreak\ttab"};
    {
        P<IValueStore> store = open();
        for (std::size_t i = 0; i < std::size(doubles); ++i) store->storeDouble(String("d") + toString(static_cast<int>(i)), doubles[i]);
        for (std::size_t i = 0; i < std::size(texts); ++i) store->storeString(String("t") + toString(static_cast<int>(i)), String(texts[i]));
    }
    // Accented letters stand in the file as plain UTF-8 bytes, not as numeric references.
    EXPECT_NE(file().find("caf\xC3\xA9"), std::string::npos);
    P<IValueStore> store = open();
    for (std::size_t i = 0; i < std::size(doubles); ++i)
        EXPECT_EQ(store->loadDouble(String("d") + toString(static_cast<int>(i)), -1, nullptr), doubles[i]) << i;
    for (std::size_t i = 0; i < std::size(texts); ++i)
        EXPECT_EQ(wide(store->loadString(String("t") + toString(static_cast<int>(i)), String(), nullptr)), texts[i]);
    // Texts written by the "%g" form before still read.
    settingsTest::writeFileBytes(folder.path(L"old.xml"), "\xEF\xBB\xBF<valuestore r=\"1.23457e+06\" i=\"100\" />\n");
    P<IValueStore> old = open(L"old.xml");
    // The digits lost when the old text was written stay lost: 1.23457e+06 reads as 1234570.
    EXPECT_EQ(old->loadDouble(String("r"), 0, nullptr), 1234570.0);
    EXPECT_EQ(old->loadDouble(String("i"), 0, nullptr), 100.0);
}

TEST_F(XmlValueStoreTest, NamesAreEncodedIntoValidXmlNames)
{
    struct Case {
        const wchar_t* name;
        const char* encoded;
    } cases[] = {
        {L"Plain_name-1.x", "Plain_name-1.x"},
        {L"10 px", "__L__10__32__px"},
        {L"-x", "__L__-x"},
        {L".x", "__L__.x"},
        {L"a:b", "a:b"},
        {L"<x>", "__60__x__62__"},
        {L"a/b=c", "a__47__b__61__c"},
        {L"", "__L__"},
        {L"caf\u00e9", "caf\xC3\xA9"},
        {L"\U0001F600", "\xF0\x9F\x98\x80"},
        {L"a\u00d7b", "a__215__b"},
    };
    P<IValueStore> store = open();
    for (const Case& c : cases) {
        EXPECT_EQ(CXmlValueStore::encodeName(String(c.name)), c.encoded);
        EXPECT_EQ(wide(CXmlValueStore::decodeName(c.encoded)), c.name);
        // The name serves as value name, as value and as sub-store name at once. Attributes and
        // child elements are looked up separately, so the two uses do not collide.
        store->storeString(String(c.name), String(c.name));
        store->getSubStore(String(c.name), StoreAccess::ReadWrite);
    }
    // Names stored before keep their decoding, and text that the encoder never writes stays.
    EXPECT_EQ(wide(CXmlValueStore::decodeName("a__L__b")), L"ab");
    EXPECT_EQ(wide(CXmlValueStore::decodeName("a__32__b")), L"a b");
    // 65 is the letter A, which the encoder leaves as it is, so this text cannot be an encoded
    // character and is not decoded.
    EXPECT_EQ(wide(CXmlValueStore::decodeName("a__65__b")), L"a__65__b");

    settingsTest::exportForLinuxCheck(L"settings-names.xml", file());
    TiXmlDocument document;
    document.Parse(file().c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
    EXPECT_FALSE(document.Error()) << document.ErrorDesc();
    P<IValueStore> back = open();
    // Both lists must follow the order of the table, which is the order of storing.
    std::vector<std::wstring> expected;
    for (const Case& c : cases) expected.push_back(c.name);
    EXPECT_EQ(namesOf(back->enumValues()), expected);
    EXPECT_EQ(namesOf(back->enumSubStores()), expected);
    for (const Case& c : cases) EXPECT_EQ(wide(back->loadString(String(c.name), String(), nullptr)), c.name);
}

TEST_F(XmlValueStoreTest, FileAppearsWithTheFirstChangeAndKeepsAForeignRoot)
{
    {
        P<IValueStore> store = open();
        // Opening and reading a store without a file is no error: values give their default and a
        // sub-store asked for with read access is null. Neither creates the file.
        EXPECT_EQ(store->loadInt(String("x"), 3, nullptr), 3);
        EXPECT_EQ(store->getSubStore(String("sub"), StoreAccess::Read), nullptr);
    }
    EXPECT_FALSE(settingsTest::fileExists(folder.path(L"settings.xml")));
    // The store lives only for this statement, and the value is on disk when it ends.
    open()->storeInt(String("x"), 1);
    EXPECT_EQ(file(), "\xEF\xBB\xBF<valuestore x=\"1\" />\n");

    // This file has no byte-order mark but an XML declaration. After the first change it is
    // written in the store's own layout, with the mark and without the declaration, while the root
    // keeps its name and attribute.
    settingsTest::writeFileBytes(folder.path(L"other.xml"), "<?xml version=\"1.0\"?>\n<config a=\"1\"><k/><k b=\"2\"/></config>");
    P<IValueStore> store = open(L"other.xml");
    EXPECT_EQ(namesOf(store->enumSubStores()), (std::vector<std::wstring>{L"k", L"k"}));
    // Of two sub-stores with the same name only the first is removed; the one with b="2" remains.
    // The file is rewritten at once, as the check reads it while the store is still open.
    store->removeSubStore(String("k"));
    EXPECT_EQ(file(L"other.xml"), "\xEF\xBB\xBF<config a=\"1\">\n\t<k b=\"2\" />\n</config>\n");
}

TEST_F(XmlValueStoreTest, DamagedFileIsReportedAndLeftAsItWas)
{
    const std::string damaged = "\xEF\xBB\xBF<valuestore a=\"1\"><b></valuestore>";
    std::string deep;
    // Gives 100000 unclosed levels. A parser that calls itself for each level could run out of
    // stack here, so such input has to end in an ordinary parse error.
    for (int i = 0; i < 100000; ++i) deep += "<a>";
    // A file that exists but is empty, or holds only the mark, counts as damaged, whereas a
    // missing file opens as an empty store.
    for (const std::string& bytes : {damaged, std::string(), std::string("\xEF\xBB\xBF"), deep}) {
        settingsTest::writeFileBytes(folder.path(L"settings.xml"), bytes);
        try {
            open();
            ADD_FAILURE() << "no error for a damaged file";
        } catch (const CParseError& e) {
            // The message gives the file's name without its folder and the same text for each kind
            // of damage.
            EXPECT_EQ(wide(e.getMessage()), L"XML Parse Error in file 'settings.xml', line ?.");
        }
        EXPECT_EQ(file(), bytes);
    }

    // Nesting up to the limit is read; comments, quoted values and empty elements do not count.
    std::string nested = "<valuestore x=\"<<<'\">";
    // With the root, 256 elements are open at the deepest point. Each level also carries a comment
    // with three tags in it and an empty element, and the root's value holds several "<" and a
    // single quote; if those counted, the nesting would seem far deeper.
    for (int i = 0; i < 255; ++i) nested += "<a><!-- <b><c><d> --><e/>";
    nested += "<a v=\"1\"/>";
    for (int i = 0; i < 255; ++i) nested += "</a>";
    nested += "</valuestore>";
    settingsTest::writeFileBytes(folder.path(L"nested.xml"), nested);
    P<IValueStore> inner = open(L"nested.xml");
    // Takes 256 steps: 255 through the nested elements and one more to the innermost, which holds
    // v.
    for (int i = 0; i < 256; ++i) inner = inner->getSubStore(String("a"), StoreAccess::Read);
    EXPECT_EQ(inner->loadInt(String("v"), 0, nullptr), 1);

    // A reload that meets a damaged file keeps what the store held.
    settingsTest::writeFileBytes(folder.path(L"good.xml"), "<valuestore a=\"1\" />");
    P<IValueStore> store = open(L"good.xml");
    // Replaces the file behind the back of the open store, so only reload() can notice the damage.
    settingsTest::writeFileBytes(folder.path(L"good.xml"), damaged);
    EXPECT_THROW(store->reload(), CParseError);
    EXPECT_EQ(store->loadInt(String("a"), 0, nullptr), 1);
}

TEST_F(XmlValueStoreTest, FailedWriteLeavesTheOldFile)
{
    // Has to exist before the store writes, so that its output streams come from the test factory
    // and obey the limit.
    settingsTest::TestStreamsOnly testStreams;
    P<IValueStore> store = open();
    store->storeString(String("kept"), String("old"));
    const std::string before = file();

    // Ten bytes do not even cover the mark and the root's name, so a write straight into the file
    // would leave it unreadable.
    settingsTest::failWritesAfter(10);
    // The error reaches the caller, but the new value stays in the store's memory; the flush()
    // below relies on that.
    EXPECT_THROW(store->storeString(String("added"), String("new value")), CStreamError);
    EXPECT_EQ(file(), before);
    EXPECT_FALSE(settingsTest::fileExists(folder.path(L"settings.xml.tmp")));

    settingsTest::failWritesAfter(-1);
    // Saves the change whose write failed, without storing it again. A caller can retry this way
    // once the disk has room.
    store->flush();
    P<IValueStore> back = open();
    EXPECT_EQ(wide(back->loadString(String("added"), String(), nullptr)), L"new value");
    EXPECT_EQ(wide(back->loadString(String("kept"), String(), nullptr)), L"old");
}

TEST_F(XmlValueStoreTest, SubStoresOfRemovedOrReloadedElementsAreDetached)
{
    P<IValueStore> store = open();
    P<IValueStore> a = store->getSubStore(String("a"), StoreAccess::ReadWrite);
    P<IValueStore> deep = a->getSubStore(String("deep"), StoreAccess::ReadWrite);
    P<IValueStore> other = store->getSubStore(String("other"), StoreAccess::ReadWrite);
    deep->storeInt(String("v"), 1);

    // Detaches not only the handle of "a" but also that of "deep" below it, since both elements
    // are gone.
    store->removeSubStore(String("a"));
    EXPECT_THROW(deep->storeInt(String("v"), 2), CInvalidObjectStateError);
    EXPECT_THROW(a->storeInt(String("v"), 2), CInvalidObjectStateError);
    // Reading from a detached sub-store does not throw as writing does: values give their default,
    // here 7 instead of the stored 1, and lists are empty.
    EXPECT_EQ(deep->loadInt(String("v"), 7, nullptr), 7);
    EXPECT_TRUE(namesOf(a->enumValues()).empty());
    // A sibling of the removed element stays attached and can still save.
    other->storeInt(String("v"), 3);

    // Builds the elements anew from the file, so a handle from before is detached even though its
    // element still exists. The sub-store has to be fetched again, and then it has the 3 saved
    // above.
    store->reload();
    EXPECT_THROW(other->storeInt(String("v"), 4), CInvalidObjectStateError);
    EXPECT_EQ(store->getSubStore(String("other"), StoreAccess::Read)->loadInt(String("v"), 0, nullptr), 3);
    EXPECT_FALSE(store->hasSubStore(String("a")));
}
