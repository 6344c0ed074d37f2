#include "tavu/CValueStoreManager.h"

#include "tavu/CGlobalObjFactory.h"
#include "tavu/CJsonValueStoreFactory.h"
#include "tavu/CXmlValueStoreFactory.h"
#include "tavu/IMutex.h"
#include "tavu/cast.h"
#include "tavu/mutex.h"
#include "tavu/win32/CRegistryValueStoreFactory.h"

#include <vector>

namespace tavu {

CValueStoreManager::CValueStoreManager()
    : factories_(P<CArray>::adopt(new CArray(GrowthStep))), mutex_(createMutex())
{
}

CValueStoreManager::~CValueStoreManager()
{
    mutex_ = nullptr;
    factories_ = nullptr;
}

P<IValueStore> CValueStoreManager::createValueStore(const IURI& uri, StoreAccess flags)
{
    MutexLock lock(mutex_.get());
    std::vector<P<IValueStoreFactory>> walk;
    const std::int32_t count = factories_->size();
    walk.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) walk.emplace_back(dynamicCast<IValueStoreFactory>(factories_->get(i)));
    for (const P<IValueStoreFactory>& factory : walk)
        if (P<IValueStore> store = factory->createValueStore(uri, flags)) return store;
    return nullptr;
}

void CValueStoreManager::registerFactory(IValueStoreFactory* factory)
{
    MutexLock lock(mutex_.get());
    factories_->append(factory);
}

void CValueStoreManager::unregisterFactory(IValueStoreFactory* factory)
{
    MutexLock lock(mutex_.get());
    factories_->remove(factory);
}

void createValueStoreManager(P<IValueStoreManager>& out)
{
    P<CValueStoreManager> manager = P<CValueStoreManager>::adopt(new CValueStoreManager);
    manager->registerFactory(P<IValueStoreFactory>::adopt(new win32::CRegistryValueStoreFactory).get());
    manager->registerFactory(P<IValueStoreFactory>::adopt(new CXmlValueStoreFactory).get());
    manager->registerFactory(P<IValueStoreFactory>::adopt(new CJsonValueStoreFactory).get());
    out = manager;
}

P<IValueStoreManager>& getValueStoreManager()
{
    static const char key = 0;
    return CGlobalObjFactory::access<IValueStoreManager>(&key, createValueStoreManager);
}

} // namespace tavu
