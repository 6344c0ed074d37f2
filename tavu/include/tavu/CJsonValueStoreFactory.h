#pragma once
#include "tavu/CObject.h"
#include "tavu/IValueStoreFactory.h"

namespace tavu {

// JSON stores for "file" URIs whose extension is ".json" in any letter case.
class CJsonValueStoreFactory : public CObject, public virtual IValueStoreFactory {
public:
    P<IValueStore> createValueStore(const IURI& uri, StoreAccess flags) override;
};

} // namespace tavu
