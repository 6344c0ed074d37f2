// The registry settings store under Wine: value types as Windows sees them, missing keys,
// strings with and without terminator, and copies of every value type.
#include "SettingsTestSupport.h"

#include "tavu/CError.h"
#include "tavu/CFileNotFoundError.h"
#include "tavu/CURI.h"
#include "tavu/IMemoryBlock.h"
#include "tavu/win32/CRegistryValueStore.h"
#include "tavu/win32/CRegistryValueStoreFactory.h"
#include "tavu/win32/windowsApi.h"

#include <shlwapi.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

using namespace tavu;
using settingsTest::namesOf;
using settingsTest::wide;
using tavu::win32::CRegistryValueStore;

namespace {

P<IValueStore> openURI(const wchar_t* text, StoreAccess flags)
{
    win32::CRegistryValueStoreFactory factory;
    return factory.createValueStore(CURI(String(text)), flags);
}

struct RawValue {
    DWORD type = 0;
    std::string bytes;
};

RawValue query(const wchar_t* key, const wchar_t* name)
{
    RawValue value;
    BYTE data[256];
    DWORD size = sizeof data;
    if (RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_ANY | RRF_NOEXPAND, &value.type, data, &size) == ERROR_SUCCESS)
        value.bytes.assign(reinterpret_cast<const char*>(data), size);
    return value;
}

void setRaw(const wchar_t* key, const wchar_t* name, DWORD type, const void* data, DWORD size)
{
    HKEY handle = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr), ERROR_SUCCESS);
    RegSetValueExW(handle, name, 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(handle);
}

// Each test has a key of its own, since the tests may run side by side in one prefix.
class RegistryValueStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        root = L"Software\\orbx-settings-test-";
        for (const char* c = name; *c; ++c) root += static_cast<wchar_t>(*c);
        SHDeleteKeyW(HKEY_CURRENT_USER, root.c_str());
    }
    void TearDown() override { SHDeleteKeyW(HKEY_CURRENT_USER, root.c_str()); }

    // The key below the test's own, as a registry URI and as a key path.
    std::wstring uri(const std::wstring& below = L"") const
    {
        std::wstring text = L"registry:HKEY_CURRENT_USER/" + key(below);
        for (wchar_t& c : text)
            if (c == L'\\') c = L'/';
        return text;
    }
    std::wstring key(const std::wstring& below = L"") const { return below.empty() ? root : root + L"\\" + below; }

    std::wstring root;
};

} // namespace

TEST_F(RegistryValueStoreTest, ValueTypesAsWindowsStoresThem)
{
    // The run that feeds the Linux-side check writes the key that "wine reg query" reads;
    // other runs stay inside the test's own key.
    const bool forLinuxCheck = std::getenv("ORBX_SETTINGS_OUT") != nullptr;
    const std::wstring keyPath = forLinuxCheck ? L"Software\\T" : key(L"T");
    const wchar_t* k = keyPath.c_str();
    std::wstring text = L"registry:HKEY_CURRENT_USER/" + keyPath;
    for (wchar_t& c : text)
        if (c == L'\\') c = L'/';
    P<IValueStore> store = openURI(text.c_str(), StoreAccess::ReadWrite);
    store->storeInt(String("Count"), 42);
    store->storeDouble(String("Ratio"), 0.5);
    store->storeString(String("Name"), String(L"caf\u00e9"));
    store->storeInt64(String("Big"), -2);
    store->storeBool(String("On"), true);

    RawValue count = query(k, L"Count");
    EXPECT_EQ(count.type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(count.bytes, std::string("\x2a\0\0\0", 4));
    RawValue ratio = query(k, L"Ratio");
    EXPECT_EQ(ratio.type, static_cast<DWORD>(REG_BINARY));
    EXPECT_EQ(ratio.bytes, std::string("\0\0\0\0\0\0\xE0\x3F", 8));
    RawValue name = query(k, L"Name");
    EXPECT_EQ(name.type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(name.bytes, std::string("c\0a\0f\0\xE9\0\0\0", 10));
    EXPECT_EQ(query(k, L"Big").type, static_cast<DWORD>(REG_QWORD));

    EXPECT_EQ(store->loadInt(String("Count"), 0, nullptr), 42);
    EXPECT_EQ(store->loadDouble(String("Ratio"), 0, nullptr), 0.5);
    EXPECT_EQ(store->loadBinary(String("Ratio"), nullptr, nullptr)->getSize(), 8);
    EXPECT_EQ(wide(store->loadString(String("Name"), String(), nullptr)), L"caf\u00e9");
    EXPECT_EQ(store->loadInt64(String("Big"), 0, nullptr), -2);
    EXPECT_TRUE(store->loadBool(String("On"), false, nullptr));
    // Another type is no value of the asked kind.
    EXPECT_EQ(store->loadInt(String("Big"), -1, nullptr), -1);
}

TEST_F(RegistryValueStoreTest, RootNamesAndKeyPaths)
{
    try {
        openURI(L"registry:hkey_current_user/Software", StoreAccess::Read);
        ADD_FAILURE() << "lower-case root accepted";
    } catch (const CError& e) {
        EXPECT_EQ(wide(e.getMessage()), L"Unknown registry base key: hkey_current_user");
    }
    EXPECT_THROW(openURI(L"registry:///Software", StoreAccess::Read), CError);
    EXPECT_EQ(openURI(L"file:///C:/x.reg", StoreAccess::Read), nullptr);

    P<IValueStore> root = openURI(L"registry:HKEY_CURRENT_USER", StoreAccess::Read);
    EXPECT_TRUE(root->hasSubStore(String("Software")));

    P<IValueStore> deep = openURI(uri(L"a\\b\\c").c_str(), StoreAccess::Write);
    deep->storeInt(String("v"), 1);
    EXPECT_EQ(query(key(L"a\\b\\c").c_str(), L"v").type, static_cast<DWORD>(REG_DWORD));
}

TEST_F(RegistryValueStoreTest, MissingKeyOpenedForReadingIsEmpty)
{
    P<IValueStore> store = openURI(uri(L"none").c_str(), StoreAccess::Read);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->getSubStore(String("x"), StoreAccess::Read), nullptr);
    EXPECT_EQ(store->getSubStore(String("x"), StoreAccess::Write), nullptr);
    EXPECT_FALSE(store->hasValue(String("x")));
    EXPECT_FALSE(store->hasSubStore(String("x")));
    EXPECT_TRUE(namesOf(store->enumValues()).empty());
    EXPECT_EQ(store->loadInt(String("x"), 5, nullptr), 5);
    EXPECT_THROW(store->storeInt(String("x"), 1), CError);
    EXPECT_THROW(store->removeValue(String("x")), CFileNotFoundError);
}

TEST_F(RegistryValueStoreTest, StringsWithAndWithoutTerminator)
{
    const std::wstring sKey = key(L"s");
    setRaw(sKey.c_str(), L"terminated", REG_SZ, L"ab", 6);
    setRaw(sKey.c_str(), L"bare", REG_SZ, L"ab", 4);
    setRaw(sKey.c_str(), L"onlyZero", REG_SZ, L"", 2);
    setRaw(sKey.c_str(), L"short", REG_SZ, L"x", 2);
    setRaw(sKey.c_str(), L"long", REG_SZ, L"abcdef", 14);
    setRaw(sKey.c_str(), L"expand", REG_EXPAND_SZ, L"%TEMP%\\x", 18);
    P<IValueStore> store = openURI(uri(L"s").c_str(), StoreAccess::Read);

    EXPECT_EQ(wide(store->loadString(String("terminated"), String("d"), nullptr)), L"ab");
    EXPECT_EQ(wide(store->loadString(String("bare"), String("d"), nullptr)), L"ab");
    bool found = false;
    EXPECT_EQ(wide(store->loadString(String("onlyZero"), String("d"), &found)), L"");
    EXPECT_TRUE(found);
    EXPECT_EQ(wide(store->loadString(String("expand"), String("d"), nullptr)), L"d");
    EXPECT_EQ(store->loadInt(String("short"), -1, nullptr), -1);
    EXPECT_EQ(store->loadInt(String("long"), -1, nullptr), -1);
    setRaw(sKey.c_str(), L"longNumber", REG_DWORD, "12345678", 8);
    EXPECT_THROW(store->loadInt(String("longNumber"), -1, nullptr), CError);
}

TEST_F(RegistryValueStoreTest, RemovingValuesAndWholeSubTrees)
{
    P<IValueStore> store = openURI(uri().c_str(), StoreAccess::ReadWrite);
    store->getSubStore(String("tree"), StoreAccess::ReadWrite)->getSubStore(String("leaf"), StoreAccess::ReadWrite)->storeInt(String("v"), 1);
    store->storeInt(String("v"), 1);
    EXPECT_EQ(namesOf(store->enumSubStores()), (std::vector<std::wstring>{L"tree"}));
    EXPECT_EQ(namesOf(store->enumValues()), (std::vector<std::wstring>{L"v"}));

    store->removeSubStore(String("tree"));
    EXPECT_FALSE(store->hasSubStore(String("tree")));
    store->removeValue(String("v"));
    EXPECT_FALSE(store->hasValue(String("v")));
    EXPECT_THROW(store->removeValue(String("v")), CFileNotFoundError);
    EXPECT_THROW(store->removeSubStore(String("tree")), CFileNotFoundError);
}

TEST_F(RegistryValueStoreTest, AssignToCopiesEveryTypeAsItIs)
{
    const std::wstring fromKey = key(L"from");
    const std::uint32_t bigEndian = 0x01020304;
    setRaw(fromKey.c_str(), L"expand", REG_EXPAND_SZ, L"%TEMP%\\x", 18);
    setRaw(fromKey.c_str(), L"bigEndian", REG_DWORD_BIG_ENDIAN, &bigEndian, 4);
    P<IValueStore> from = openURI(uri(L"from").c_str(), StoreAccess::ReadWrite);
    from->storeString(String("s"), String("text"));
    from->storeInt(String("i"), -3);
    from->storeInt64(String("q"), 1LL << 40);
    const std::uint8_t bytes[] = {9, 8, 7};
    from->storeBinary(String("b"), bytes, 3);
    from->getSubStore(String("sub"), StoreAccess::ReadWrite)->storeInt(String("v"), 5);

    P<IValueStore> to = openURI(uri(L"to").c_str(), StoreAccess::ReadWrite);
    from->assignTo(to.get());
    EXPECT_EQ(wide(to->loadString(String("expand"), String("failed"), nullptr)), L"%TEMP%\\x");
    EXPECT_EQ(to->loadInt(String("bigEndian"), -1, nullptr), 0x04030201);
    EXPECT_EQ(wide(to->loadString(String("s"), String(), nullptr)), L"text");
    EXPECT_EQ(to->loadInt(String("i"), 0, nullptr), -3);
    EXPECT_EQ(to->loadInt64(String("q"), 0, nullptr), 1LL << 40);
    P<IMemoryBlock> copied = to->loadBinary(String("b"), nullptr, nullptr);
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(copied->getConstData()), 3), "\x09\x08\x07");
    EXPECT_EQ(to->getSubStore(String("sub"), StoreAccess::Read)->loadInt(String("v"), 0, nullptr), 5);
}

namespace {

// A target that, when the first value arrives, deletes every other value of the source: the
// copy finds them gone once it gets to them.
class TargetThatEmptiesTheSource : public CRegistryValueStore {
public:
    TargetThatEmptiesTheSource(const std::wstring& key, const std::wstring& sourceKey)
        : CRegistryValueStore(HKEY_CURRENT_USER, String(key.c_str()), StoreAccess::ReadWrite, 0), source_(sourceKey)
    {
    }
    void storeString(const String& name, const String& value) override
    {
        emptySource(name);
        CRegistryValueStore::storeString(name, value);
    }
    void storeInt(const String& name, std::int32_t value) override
    {
        emptySource(name);
        CRegistryValueStore::storeInt(name, value);
    }
    void storeInt64(const String& name, std::int64_t value) override
    {
        emptySource(name);
        CRegistryValueStore::storeInt64(name, value);
    }
    void storeBinary(const String& name, IMemoryBlock* block) override
    {
        emptySource(name);
        CRegistryValueStore::storeBinary(name, block);
    }

private:
    void emptySource(const String& keep)
    {
        if (emptied_) return;
        emptied_ = true;
        for (const wchar_t* name : {L"s", L"i", L"q", L"b"})
            if (wide(keep) != name) RegDeleteKeyValueW(HKEY_CURRENT_USER, source_.c_str(), name);
    }

    std::wstring source_;
    bool emptied_ = false;
};

} // namespace

// A copy writes what the source holds, never what a load answers for a value that is not
// there: a text too short for its terminator is empty text, a number of a size its kind does
// not have is left out, and so is a value gone since the listing.
TEST_F(RegistryValueStoreTest, AssignToCopiesOnlyWhatIsThere)
{
    const std::wstring fromKey = key(L"from");
    const std::uint64_t eight = 0x1122334455667788ULL;
    struct Raw {
        const wchar_t* name;
        DWORD type;
        const void* data;
        DWORD size;
    };
    for (const Raw& raw : {Raw{L"noText", REG_SZ, "", 0}, Raw{L"oneByteText", REG_SZ, "x", 1},
                           Raw{L"shortNumber", REG_DWORD, &eight, 2}, Raw{L"longNumber", REG_DWORD, &eight, 8},
                           Raw{L"shortBig", REG_QWORD, &eight, 4}, Raw{L"longBigEndian", REG_DWORD_BIG_ENDIAN, &eight, 8}})
        setRaw(fromKey.c_str(), raw.name, raw.type, raw.data, raw.size);
    P<IValueStore> from = openURI(uri(L"from").c_str(), StoreAccess::Read);
    P<IValueStore> to = openURI(uri(L"to").c_str(), StoreAccess::ReadWrite);
    ASSERT_NO_THROW(from->assignTo(to.get()));
    for (const wchar_t* text : {L"noText", L"oneByteText"}) {
        bool found = false;
        EXPECT_EQ(wide(to->loadString(String(text), String("default"), &found)), L"") << testing::PrintToString(text);
        EXPECT_TRUE(found) << testing::PrintToString(text);
    }
    EXPECT_EQ(namesOf(to->enumValues()).size(), 2u);

    const std::wstring goneKey = key(L"gone");
    const std::uint8_t bytes[] = {1, 2};
    P<IValueStore> source = openURI(uri(L"gone").c_str(), StoreAccess::ReadWrite);
    source->storeString(String("s"), String("text"));
    source->storeInt(String("i"), 7);
    source->storeInt64(String("q"), 8);
    source->storeBinary(String("b"), bytes, 2);
    P<IValueStore> target = P<IValueStore>::adopt(new TargetThatEmptiesTheSource(key(L"copy"), goneKey));
    ASSERT_NO_THROW(source->assignTo(target.get()));
    EXPECT_EQ(namesOf(target->enumValues()).size(), 1u);
}
