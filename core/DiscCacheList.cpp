#include "core/DiscCacheList.h"

#include "core/ErrorBoundary.h"
#include "orbx/IDiscCache.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/OrbxExports.h"
#include "core/ProcessWide.h"
#include "orbx/Ref.h"

#include <algorithm>

namespace orbx {

using Hold = tavu::win32::CriticalSection::Hold;

DiscCacheList& DiscCacheList::instance()
{
    static ProcessWide<DiscCacheList> list;
    return list.get();
}

DiscCacheList::DiscCacheList() = default;

DiscCacheList::~DiscCacheList()
{
    for (IDiscCache* cache : caches_)
        cache->Release();
}

void DiscCacheList::add(IInterface* object)
{
    if (!object)
        return;
    Hold hold(lock_);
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

void DiscCacheList::remove(IInterface* object)
{
    if (!object)
        return;
    Hold hold(lock_);
    void* p = nullptr;
    if (!object->QueryInterface(iid::DiscCache, &p))
        return;
    auto* cache = static_cast<IDiscCache*>(p);
    cache->Release();
    auto it = std::find(caches_.begin(), caches_.end(), cache);
    if (it == caches_.end())
        return;
    caches_.erase(it);
    cache->Release();
}

void DiscCacheList::clear(std::int32_t hostAdapter, std::int32_t target, std::int32_t lun)
{
    Hold hold(lock_);
    // The walk goes over counted copies: the lock is re-entrant, and a Clear that releases
    // the last reference on a manager takes that manager's cache out of the list.
    const std::vector<Ref<IDiscCache>> walk(caches_.begin(), caches_.end());
    for (const Ref<IDiscCache>& cache : walk)
        cache->Clear(hostAdapter, target, lun);
}

std::size_t DiscCacheList::size()
{
    Hold hold(lock_);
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
