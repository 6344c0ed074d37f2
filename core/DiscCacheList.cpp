#include "core/DiscCacheList.h"

#include "core/ErrorBoundary.h"
#include "core/IDiscCache.h"
#include "core/InterfaceNumbers.h"
#include "core/OrbxExports.h"

#include <algorithm>

namespace orbx {

class DiscCacheList::Lock {
public:
    explicit Lock(CRITICAL_SECTION& cs) : cs_(cs) { EnterCriticalSection(&cs_); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
    ~Lock() { LeaveCriticalSection(&cs_); }

private:
    CRITICAL_SECTION& cs_;
};

DiscCacheList& DiscCacheList::instance()
{
    static DiscCacheList list;
    return list;
}

DiscCacheList::DiscCacheList()
{
    InitializeCriticalSection(&lock_);
}

DiscCacheList::~DiscCacheList()
{
    for (IDiscCache* cache : caches_)
        cache->Release();
    DeleteCriticalSection(&lock_);
}

void DiscCacheList::add(IInterface* object)
{
    if (!object)
        return;
    Lock lock(lock_);
    void* p = nullptr;
    if (!object->QueryInterface(iid::DiscCache, &p))
        return;
    auto* cache = static_cast<IDiscCache*>(p);
    if (std::find(caches_.begin(), caches_.end(), cache) != caches_.end()) {
        cache->Release();
        return;
    }
    if (!guarded(false, [&] { caches_.push_back(cache); return true; }))
        cache->Release();
}

void DiscCacheList::clear(std::int32_t hostAdapter, std::int32_t target, std::int32_t lun)
{
    Lock lock(lock_);
    for (IDiscCache* cache : caches_)
        cache->Clear(hostAdapter, target, lun);
}

std::size_t DiscCacheList::size()
{
    Lock lock(lock_);
    return caches_.size();
}

void RegisterDiscCache(IInterface* object)
{
    DiscCacheList::instance().add(object);
}

} // namespace orbx

extern "C" void ORBX_ClearDiscCacheByDriveAddress(std::int32_t hostAdapter, std::int32_t target, std::int32_t lun)
{
    orbx::guardedVoid([&] { orbx::DiscCacheList::instance().clear(hostAdapter, target, lun); });
}
