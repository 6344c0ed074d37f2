#pragma once
#include "tavu/INetworkAdapterInformation.h"

#include <cstdint>

namespace tavu::win32 {

// What the network class key of the registry says about an adapter.
class IWin32NetworkAdapterInformation : public virtual INetworkAdapterInformation {
public:
    virtual bool isPhysical() = 0;                  // slot 0
    virtual bool isVirtual() = 0;                   // slot 1
    // The "BusType" of the adapter's class key, 0 when it has none.
    virtual std::int32_t getBusType() = 0;          // slot 2
};

} // namespace tavu::win32
