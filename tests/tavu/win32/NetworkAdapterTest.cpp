// Network adapters from synthetic adapter records (Wine's own list cannot be steered), with
// class sub-keys that each test makes in the registry and removes again.
#include "tavu/win32/CNetworkAdapterInformation.h"

#include "tavu/CMacAddress.h"
#include "tavu/COutOfmemoryException.h"
#include "tavu/CParseError.h"
#include "tavu/IEnum.h"
#include "tavu/ISystem.h"
#include "tavu/String.h"
#include "tavu/cast.h"
#include "tavu/stringConv.h"
#include "tavu/win32/networkAdapterList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace tavu;
using namespace tavu::win32;

namespace {

std::wstring wide(const String& s) { return wideText(toWChar(s)); }

// One adapter record with the texts it points at.
struct Adapter {
    std::string name;
    std::wstring description;
    std::wstring friendlyName;
    std::wstring dnsSuffix;
    std::vector<std::uint8_t> address{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E, 0x6F, 0x70};
    DWORD addressLength = 6;
    DWORD flags = 0;
    DWORD type = 6;

    void fill(IP_ADAPTER_ADDRESSES& record) const
    {
        std::memset(&record, 0, sizeof record);
        record.Length = sizeof record;
        record.AdapterName = const_cast<char*>(name.c_str());
        record.Description = const_cast<wchar_t*>(description.c_str());
        record.FriendlyName = const_cast<wchar_t*>(friendlyName.c_str());
        record.DnsSuffix = const_cast<wchar_t*>(dnsSuffix.c_str());
        std::memcpy(record.PhysicalAddress, address.data(), 8);
        record.PhysicalAddressLength = addressLength;
        record.Flags = flags;
        record.IfType = type;
    }
};

P<CNetworkAdapterInformation> build(const Adapter& adapter)
{
    IP_ADAPTER_ADDRESSES record;
    adapter.fill(record);
    return P<CNetworkAdapterInformation>::adopt(new CNetworkAdapterInformation(&record));
}

const wchar_t* const ClassKey = L"SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002BE10318}";

// Class sub-keys of this test, removed when it ends.
class ClassKeys {
public:
    ~ClassKeys()
    {
        for (const std::wstring& key : made_) RegDeleteTreeW(HKEY_LOCAL_MACHINE, key.c_str());
    }
    void add(const std::wstring& instanceId, const wchar_t* busType, const DWORD* characteristics)
    {
        const std::wstring key = std::wstring(ClassKey) + L"\\orbx-test-" + std::to_wstring(GetCurrentProcessId()) + L"-"
                                 + std::to_wstring(made_.size());
        HKEY handle = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr),
                  ERROR_SUCCESS);
        made_.push_back(key);
        setText(handle, L"NetCfgInstanceId", instanceId);
        if (busType) setText(handle, L"BusType", busType);
        if (characteristics) {
            RegSetValueExW(handle, L"Characteristics", 0, REG_DWORD, reinterpret_cast<const BYTE*>(characteristics),
                           sizeof *characteristics);
        }
        RegCloseKey(handle);
    }

private:
    static void setText(HKEY key, const wchar_t* name, const std::wstring& value)
    {
        RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    }
    std::vector<std::wstring> made_;
};

// A GUID text of this process that no real adapter has.
std::string adapterGuid(int n)
{
    char text[64];
    std::snprintf(text, sizeof text, "{0A0B0C0D-%04X-4E5F-8A9B-%012X}", static_cast<unsigned>(n),
                  static_cast<unsigned>(GetCurrentProcessId()));
    return text;
}

std::wstring lowerWide(const std::string& text)
{
    std::wstring out;
    for (char c : text) out += static_cast<wchar_t>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return out;
}

TEST(NetworkAdapterTest, EmptyNamesFallBackToTheAdapterName)
{
    Adapter a;
    a.name = adapterGuid(1);
    a.dnsSuffix = L"example.test";
    a.flags = 0x4;
    P<CNetworkAdapterInformation> info = build(a);
    EXPECT_EQ(wide(info->getDescription()), std::wstring(a.name.begin(), a.name.end()));
    EXPECT_EQ(wide(info->getFriendlyName()), std::wstring(a.name.begin(), a.name.end()));
    EXPECT_EQ(wide(info->getDnsSuffix()), L"example.test");
    EXPECT_TRUE(info->isDhcpEnabled());

    a.description = L"Fast Ethernet";
    a.friendlyName = L"LAN 1";
    a.flags = 0x1;
    info = build(a);
    EXPECT_EQ(wide(info->getDescription()), L"Fast Ethernet");
    EXPECT_EQ(wide(info->getFriendlyName()), L"LAN 1");
    EXPECT_FALSE(info->isDhcpEnabled());
}

TEST(NetworkAdapterTest, HardwareAddressIsSixBytesAndNeverNull)
{
    struct Case {
        DWORD length;
        const wchar_t* text;
    };
    const Case cases[] = {
        {0, L"00-00-00-00-00-00"},
        {6, L"00-1A-2B-3C-4D-5E"},
        {8, L"00-1A-2B-3C-4D-5E"},  // cut to six
        {3, L"00-1A-2B-3C-4D-5E"},  // still six of the eight
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        Adapter a;
        a.name = adapterGuid(2);
        a.addressLength = c.length;
        P<CNetworkAdapterInformation> info = build(a);
        P<CMacAddress> first = info->getMacAddress();
        ASSERT_TRUE(first);
        EXPECT_EQ(wide(first->toString()), c.text);
        EXPECT_EQ(info->getMacAddress().get(), first.get());
    }
}

TEST(NetworkAdapterTest, ClassKeyDecidesPhysicalAndBus)
{
    const DWORD physical = 0x84;
    const DWORD notPhysical = 0x1;
    ClassKeys keys;
    // Matched ignoring case; no "Characteristics" counts as physical.
    keys.add(lowerWide(adapterGuid(10)), L"5", nullptr);
    keys.add(lowerWide(adapterGuid(11)), nullptr, &physical);
    keys.add(lowerWide(adapterGuid(12)), L"14", &notPhysical);
    struct Case {
        int adapter;
        bool physical;
        std::int32_t busType;
    };
    const Case cases[] = {
        {10, true, 5},
        {11, true, 0},
        {12, false, 14},
        {13, false, 0},  // no sub-key of its own
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.adapter);
        Adapter a;
        a.name = adapterGuid(c.adapter);
        P<CNetworkAdapterInformation> info = build(a);
        EXPECT_EQ(info->isPhysical(), c.physical);
        EXPECT_EQ(info->isVirtual(), !c.physical);
        EXPECT_EQ(info->getBusType(), c.busType);
    }
}

TEST(NetworkAdapterTest, MalformedBusTypeFailsTheConstruction)
{
    ClassKeys keys;
    keys.add(lowerWide(adapterGuid(20)), L"5x", nullptr);
    Adapter a;
    a.name = adapterGuid(20);
    try {
        build(a);
        FAIL() << "no error";
    } catch (const CParseError& e) {
        EXPECT_EQ(wide(e.getMessage()), L"Error parsing integer.");
    }
}

// The adapter list that the fake list function answers with, and what it was asked.
struct FakeList {
    std::vector<Adapter> adapters;
    int overflows = 0;
    ULONG overflowSize = 0;  // the size an overflow reports; 0 for one that fits the list
    ULONG error = ERROR_SUCCESS;
    std::vector<ULONG> sizes;
};
FakeList fakeList;

ULONG WINAPI fakeGetAdaptersAddresses(ULONG family, ULONG flags, void*, IP_ADAPTER_ADDRESSES* buffer, ULONG* size)
{
    EXPECT_EQ(family, 0u);
    EXPECT_EQ(flags, 0x10u);
    fakeList.sizes.push_back(*size);
    const ULONG needed = static_cast<ULONG>(fakeList.adapters.size() * sizeof(IP_ADAPTER_ADDRESSES)) + 20000;
    if (fakeList.overflows > 0) {
        --fakeList.overflows;
        *size = fakeList.overflowSize ? fakeList.overflowSize : needed + static_cast<ULONG>(fakeList.sizes.size());
        return ERROR_BUFFER_OVERFLOW;
    }
    if (fakeList.error != ERROR_SUCCESS) return fakeList.error;
    for (std::size_t i = 0; i < fakeList.adapters.size(); ++i) {
        fakeList.adapters[i].fill(buffer[i]);
        buffer[i].Next = i + 1 < fakeList.adapters.size() ? &buffer[i + 1] : nullptr;
    }
    return ERROR_SUCCESS;
}

std::vector<std::wstring> descriptionsOf(const P<IEnum>& adapters)
{
    std::vector<std::wstring> out;
    while (adapters->hasMoreElements()) {
        P<IBase> element = adapters->nextElement();
        auto* info = dynamicCast<INetworkAdapterInformation>(element.get());
        out.push_back(info ? wide(info->getDescription()) : L"?");
    }
    return out;
}

Adapter listed(const wchar_t* description, DWORD type, int guid)
{
    Adapter a;
    a.name = adapterGuid(guid);
    a.description = description;
    a.type = type;
    return a;
}

class NetworkAdapterListTest : public ::testing::Test {
protected:
    void SetUp() override { fakeList = FakeList{}; }
};

TEST_F(NetworkAdapterListTest, OnlyEthernetAndWirelessAdaptersAreListed)
{
    fakeList.adapters = {listed(L"loop", 24, 30), listed(L"eth", 6, 31), listed(L"tunnel", 131, 32),
                         listed(L"wifi", 71, 33), listed(L"ppp", 23, 34)};
    EXPECT_EQ(descriptionsOf(listNetworkAdapters(fakeGetAdaptersAddresses)), (std::vector<std::wstring>{L"eth", L"wifi"}));
    EXPECT_EQ(fakeList.sizes, (std::vector<ULONG>{15000}));

    fakeList.adapters = {listed(L"loop", 24, 30), listed(L"tunnel", 131, 32)};
    EXPECT_TRUE(descriptionsOf(listNetworkAdapters(fakeGetAdaptersAddresses)).empty());
}

TEST_F(NetworkAdapterListTest, OverflowAsksAgainWithTheReportedSizeAtMostFourTimes)
{
    fakeList.adapters = {listed(L"eth", 6, 40)};
    fakeList.overflows = 3;
    EXPECT_EQ(descriptionsOf(listNetworkAdapters(fakeGetAdaptersAddresses)), (std::vector<std::wstring>{L"eth"}));
    EXPECT_EQ(fakeList.sizes.size(), 4u);
    // Each call after the first gets the size the one before it reported.
    const ULONG needed = sizeof(IP_ADAPTER_ADDRESSES) + 20000;
    EXPECT_EQ(fakeList.sizes, (std::vector<ULONG>{15000, needed + 1, needed + 2, needed + 3}));

    SetUp();
    fakeList.adapters = {listed(L"eth", 6, 40)};
    fakeList.overflows = 4;
    EXPECT_TRUE(descriptionsOf(listNetworkAdapters(fakeGetAdaptersAddresses)).empty());
    EXPECT_EQ(fakeList.sizes.size(), 4u);

    SetUp();
    fakeList.adapters = {listed(L"eth", 6, 40)};
    fakeList.error = ERROR_NO_DATA;
    EXPECT_TRUE(descriptionsOf(listNetworkAdapters(fakeGetAdaptersAddresses)).empty());
}

TEST_F(NetworkAdapterListTest, BufferThatCannotBeAllocatedThrows)
{
    // Nearly 4 GiB: no 32-bit process can have it.
    fakeList.overflows = 1;
    fakeList.overflowSize = 0xFFFFFFF0u;
    try {
        listNetworkAdapters(fakeGetAdaptersAddresses);
        FAIL() << "no error";
    } catch (const COutOfmemoryException& e) {
        EXPECT_EQ(wide(e.getMessage()), L"Not enought memory for 'IP_ADAPTER_ADDRESSES'");
        EXPECT_EQ(e.getRequestedSize(), 0xFFFFFFF0u);
    }
}

TEST_F(NetworkAdapterListTest, AdapterWithAMalformedClassKeyIsLeftOutAndTheOthersStay)
{
    ClassKeys keys;
    keys.add(lowerWide(adapterGuid(51)), L"5x", nullptr);
    fakeList.adapters = {listed(L"first", 6, 50), listed(L"broken", 6, 51), listed(L"third", 71, 52)};
    EXPECT_EQ(descriptionsOf(listNetworkAdapters(fakeGetAdaptersAddresses)),
              (std::vector<std::wstring>{L"first", L"third"}));
}

TEST(NetworkAdapterSystemTest, SystemListGivesWin32AdaptersAndNeverThrows)
{
    P<IEnum> adapters;
    ASSERT_NO_THROW(adapters = getSystem()->getNetworkAdapters());
    while (adapters->hasMoreElements()) {
        P<IBase> element = adapters->nextElement();
        EXPECT_NE(dynamicCast<IWin32NetworkAdapterInformation>(element.get()), nullptr);
    }
}

} // namespace
