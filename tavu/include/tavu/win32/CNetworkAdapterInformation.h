#pragma once
#include "tavu/CMacAddress.h"
#include "tavu/CObject.h"
#include "tavu/P.h"
#include "tavu/String.h"
#include "tavu/win32/IWin32NetworkAdapterInformation.h"
#include "tavu/win32/iphlpApi.h"

#include <cstdint>

namespace tavu::win32 {

// A snapshot of one adapter: its record's names, DNS suffix, hardware address and DHCP flag,
// and whether the network class key of the registry calls it physical and on which bus.
class CNetworkAdapterInformation : public CObject, public virtual IWin32NetworkAdapterInformation {
public:
    // The class key of network adapters, one sub-key per adapter.
    static constexpr const char* ClassKeyURI =
        "registry:HKEY_LOCAL_MACHINE/SYSTEM/CurrentControlSet/Control/Class/{4D36E972-E325-11CE-BFC1-08002BE10318}";

    // Reads the record during the call only. A "BusType" that is not a decimal number throws
    // CParseError "Error parsing integer."; a missing or unreadable class key is no error.
    explicit CNetworkAdapterInformation(const IP_ADAPTER_ADDRESSES* record);
    ~CNetworkAdapterInformation() override;

    String getDescription() override { return description_; }
    String getFriendlyName() override { return friendlyName_; }
    String getDnsSuffix() override { return dnsSuffix_; }
    P<CMacAddress> getMacAddress() override { return macAddress_; }
    bool isDhcpEnabled() override { return dhcpEnabled_; }
    bool isPhysical() override { return physical_; }
    bool isVirtual() override { return !physical_; }
    std::int32_t getBusType() override { return busType_; }

private:
    void readClassKey(const String& adapterName);

    String description_;
    String friendlyName_;
    String dnsSuffix_;
    std::int32_t busType_ = 0;
    bool physical_ = false;
    bool dhcpEnabled_ = false;
    P<CMacAddress> macAddress_;
};

} // namespace tavu::win32
