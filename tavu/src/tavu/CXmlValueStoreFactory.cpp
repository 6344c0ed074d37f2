#include "tavu/CXmlValueStoreFactory.h"

#include "tavu/CXmlValueStore.h"

namespace tavu {

P<IValueStore> CXmlValueStoreFactory::createValueStore(const IURI& uri, StoreAccess flags)
{
    if (!uri.isScheme(String("file")) || !uri.isExtension(String(".xml"))) return nullptr;
    return P<IValueStore>::adopt(new CXmlValueStore(uri, flags));
}

} // namespace tavu
