#include "tavu/win32/CNetworkAdapterInformation.h"

#include "tavu/CError.h"
#include "tavu/CURI.h"
#include "tavu/IConstEnum.h"
#include "tavu/IValueStoreManager.h"
#include "tavu/numberConv.h"

#include <cstring>

namespace tavu::win32 {

namespace {

// The bit of "Characteristics" that marks a physical adapter, and the DHCP bit of the
// record's flags.
constexpr std::uint32_t PhysicalCharacteristic = 0x4;
constexpr std::uint32_t DhcpEnabledFlag = 0x4;

String wideOrName(const wchar_t* text, const String& adapterName)
{
    String value(text);
    return value.isEmpty() ? adapterName : value;
}

bool sameIgnoringCase(const String& a, const String& b)
{
    return a.length() == b.length() && a->equalsIgnoreCase(b.get(), 0, -1);
}

// A key that cannot be opened reads as missing: the adapter is then simply not matched.
P<IValueStore> openForReading(IValueStore& parent, const String& name)
{
    try {
        return parent.getSubStore(name, StoreAccess::Read);
    } catch (const CError&) {
        return nullptr;
    }
}

P<IValueStore> openClassKey()
{
    try {
        return getValueStoreManager()->createValueStore(CURI(String(CNetworkAdapterInformation::ClassKeyURI)),
                                                        StoreAccess::Read);
    } catch (const CError&) {
        return nullptr;
    }
}

} // namespace

CNetworkAdapterInformation::CNetworkAdapterInformation(const IP_ADAPTER_ADDRESSES* record)
{
    const String adapterName(static_cast<const char*>(record->AdapterName));
    description_ = wideOrName(record->Description, adapterName);
    friendlyName_ = wideOrName(record->FriendlyName, adapterName);
    readClassKey(adapterName);
    dnsSuffix_ = String(static_cast<const wchar_t*>(record->DnsSuffix));
    if (record->PhysicalAddressLength == 0) {
        macAddress_ = P<CMacAddress>::adopt(new CMacAddress(String("00-00-00-00-00-00")));
    } else {
        // Longer addresses are cut; shorter ones still take six bytes of the eight.
        std::uint8_t bytes[CMacAddress::ByteCount];
        std::memcpy(bytes, record->PhysicalAddress, sizeof bytes);
        macAddress_ = P<CMacAddress>::adopt(new CMacAddress(bytes));
    }
    dhcpEnabled_ = (record->Flags & DhcpEnabledFlag) != 0;
}

CNetworkAdapterInformation::~CNetworkAdapterInformation() { macAddress_ = nullptr; }

void CNetworkAdapterInformation::readClassKey(const String& adapterName)
{
    P<IValueStore> classKey = openClassKey();
    if (!classKey) return;
    P<IConstEnum> names = classKey->enumSubStores();
    while (names->hasMoreElements()) {
        PC<IBase> element = names->nextConstElement();
        const auto* name = dynamic_cast<const IString*>(element.get());
        if (!name) continue;
        P<IValueStore> adapterKey = openForReading(*classKey, String(const_cast<IString*>(name)));
        if (!adapterKey) continue;
        const String instanceId = adapterKey->loadString(String("NetCfgInstanceId"), String::emptyUTF8(), nullptr);
        if (!sameIgnoringCase(instanceId, adapterName)) continue;
        // A missing "Characteristics" reads as all bits set, so it counts as physical.
        const auto characteristics =
            static_cast<std::uint32_t>(adapterKey->loadInt(String("Characteristics"), -1, nullptr));
        physical_ = (characteristics & PhysicalCharacteristic) != 0;
        if (adapterKey->hasValue(String("BusType"))) {
            busType_ = parseInt32(adapterKey->loadString(String("BusType"), String("-1"), nullptr), 10);
        } else {
            busType_ = 0;
        }
        return;
    }
}

} // namespace tavu::win32
