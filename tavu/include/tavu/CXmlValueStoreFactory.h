#pragma once
#include "tavu/CObject.h"
#include "tavu/IValueStoreFactory.h"

namespace tavu {

// XML stores for "file" URIs whose extension is ".xml" in any letter case.
class CXmlValueStoreFactory : public CObject, public virtual IValueStoreFactory {
public:
    P<IValueStore> createValueStore(const IURI& uri, StoreAccess flags) override;
};

} // namespace tavu
