#include "tavu/CJsonValueStoreFactory.h"

#include "tavu/CJsonValueStore.h"

namespace tavu {

P<IValueStore> CJsonValueStoreFactory::createValueStore(const IURI& uri, StoreAccess flags)
{
    if (!uri.isScheme(String("file")) || !uri.isExtension(String(".json"))) return nullptr;
    return P<IValueStore>::adopt(new CJsonValueStore(uri, flags));
}

} // namespace tavu
