#pragma once
#include "tavu/IBase.h"
#include "tavu/P.h"
#include "tavu/String.h"

namespace tavu {

class CMacAddress;

// One network adapter of the machine, as read when the object was made.
class INetworkAdapterInformation : public virtual IBase {
public:
    virtual String getDescription() = 0;            // slot 0
    virtual String getFriendlyName() = 0;           // slot 1
    virtual String getDnsSuffix() = 0;              // slot 2
    // The adapter's own address object with a reference added, never null.
    virtual P<CMacAddress> getMacAddress() = 0;     // slot 3
    virtual bool isDhcpEnabled() = 0;               // slot 4
};

} // namespace tavu
