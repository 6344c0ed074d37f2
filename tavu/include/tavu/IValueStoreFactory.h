#pragma once
#include "tavu/IValueStore.h"

namespace tavu {

class IURI;

class IValueStoreFactory : public virtual IBase {
public:
    // A new store for a URI this factory takes, else null. The URI is not kept.
    virtual P<IValueStore> createValueStore(const IURI& uri, StoreAccess flags) = 0;  // slot 0
};

} // namespace tavu
