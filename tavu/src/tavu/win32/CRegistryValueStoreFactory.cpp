#include "tavu/win32/CRegistryValueStoreFactory.h"

#include "tavu/IURI.h"
#include "tavu/win32/CRegistryValueStore.h"

namespace tavu::win32 {

P<IValueStore> CRegistryValueStoreFactory::createValueStore(const IURI& uri, StoreAccess flags)
{
    if (!uri.isScheme(String("registry"))) return nullptr;
    String path = uri.getPath();
    const StringPosition slash = path->find(static_cast<std::uint32_t>('/'), 0);
    String rootName = path;
    String keyPath = String::emptyUTF8();
    if (slash.index >= 0) {
        rootName = path.substring(0, slash.index);
        keyPath = path.substring(slash.index + 1, -1).replaceAll(String("/"), String("\\"));
    }
    HKEY root = CRegistryValueStore::parseRootKey(rootName);
    return P<IValueStore>::adopt(new CRegistryValueStore(root, keyPath, flags, 0));
}

} // namespace tavu::win32
