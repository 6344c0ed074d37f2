#pragma once
#include "tavu/CObject.h"
#include "tavu/IValueStoreFactory.h"

namespace tavu::win32 {

// Registry stores for "registry:" URIs: the root key name, "/", then the key path with "/"
// between the key names, as "registry:HKEY_CURRENT_USER/Software/Example".
class CRegistryValueStoreFactory : public CObject, public virtual IValueStoreFactory {
public:
    P<IValueStore> createValueStore(const IURI& uri, StoreAccess flags) override;
};

} // namespace tavu::win32
