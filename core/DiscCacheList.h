#pragma once
// Every object that caches what it read from discs, so that a writer can make all of them
// forget a drive after it changed the disc in it. Entries hold one reference each and stay
// until unload or until their owner takes them out as it ends (a manager its disc scheme),
// so that a host that makes manager after manager does not grow the list.
#include "core/Win32.h"

#include "tavu/win32/CriticalSection.h"

#include <cstdint>
#include <vector>

namespace orbx {

class IDiscCache;
class IInterface;

class DiscCacheList {
public:
    static DiscCacheList& instance();

    DiscCacheList();
    DiscCacheList(const DiscCacheList&) = delete;
    DiscCacheList& operator=(const DiscCacheList&) = delete;
    ~DiscCacheList();

    // Adds the object's disc-cache side once; an object without one changes nothing.
    void add(IInterface* object);
    // Takes the object's disc-cache side out and releases the list's reference; nothing
    // when it is not in the list.
    void remove(IInterface* object);
    // Each registered cache forgets that drive address, in registration order. A cache
    // must not register or clear caches from inside its Clear; one taken out meanwhile (its
    // manager ending on the release of a disc) is still asked in this walk.
    void clear(std::int32_t hostAdapter, std::int32_t target, std::int32_t lun);
    std::size_t size();

private:
    tavu::win32::CriticalSection lock_;
    std::vector<IDiscCache*> caches_;
};

// Adds the object's disc-cache side to the process-wide list.
void RegisterDiscCache(IInterface* object);

} // namespace orbx
