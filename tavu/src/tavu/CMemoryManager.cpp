#include "tavu/CMemoryManager.h"

#include "tavu/CCachedMemoryBlock.h"
#include "tavu/CMemoryBlock.h"
#include "tavu/IMutex.h"
#include "tavu/atomic.h"
#include "tavu/mutex.h"

#include <algorithm>

namespace tavu {

namespace {

// Class 29 holds buffers of 1 GiB; the next would need 2 GiB, a size no 32-bit count holds.
int keptClassCount(int asked)
{
    return std::clamp(asked, 0, CMemoryManager::MaxClassCount);
}

} // namespace

CMemoryManager::CMemoryManager(int classCount)
    : sizeClasses_(new SizeClass[static_cast<std::size_t>(keptClassCount(classCount))]),
      classCount_(keptClassCount(classCount))
{
    for (int k = 0; k < classCount_; ++k) sizeClasses_[k].mutex = createMutex();
}

CMemoryManager::~CMemoryManager()
{
    clearCache();
}

int CMemoryManager::sizeClassOf(std::int32_t size)
{
    if (size <= 0) return 0;
    return 31 - __builtin_clz(static_cast<std::uint32_t>(size));
}

P<IMemoryBlock> CMemoryManager::allocate(std::int32_t size)
{
    int k = sizeClassOf(size);
    if (k >= classCount_ || size < 0) return P<IMemoryBlock>::adopt(new CMemoryBlock(size, nullptr));
    SizeClass& sizeClass = sizeClasses_[k];
    CCachedMemoryBlock* block = nullptr;
    {
        P<IMutex> mutex = sizeClass.mutex;
        MutexLock hold(mutex.get());
        block = sizeClass.freeList;
        if (block) {
            sizeClass.freeList = block->next_;
            block->next_ = nullptr;
            block->size_ = size;
            block->manager_ = this;
            atomicSubtract(reinterpret_cast<std::int32_t*>(&cachedBytes_), std::int32_t{1} << k);
        }
    }
    // A parked block's count is 0: this takes the caller's one reference.
    if (block) return P<IMemoryBlock>(block);
    return P<IMemoryBlock>::adopt(new CCachedMemoryBlock(this, size, k));
}

void CMemoryManager::giveBack(CCachedMemoryBlock* block)
{
    P<CMemoryManager> self(this);
    int k = block->sizeClass_;
    {
        P<IMutex> mutex = sizeClasses_[k].mutex;
        MutexLock hold(mutex.get());
        block->next_ = sizeClasses_[k].freeList;
        sizeClasses_[k].freeList = block;
        block->manager_.reset();
    }
    atomicAdd(reinterpret_cast<std::int32_t*>(&cachedBytes_), std::int32_t{1} << k);
}

void CMemoryManager::clearCache()
{
    for (int k = 0; k < classCount_; ++k) {
        P<IMutex> mutex = sizeClasses_[k].mutex;
        MutexLock hold(mutex.get());
        std::uint32_t freed = 0;
        while (CCachedMemoryBlock* block = sizeClasses_[k].freeList) {
            sizeClasses_[k].freeList = block->next_;
            delete block;
            freed += std::uint32_t{1} << k;
        }
        atomicSubtract(reinterpret_cast<std::int32_t*>(&cachedBytes_), static_cast<std::int32_t>(freed));
    }
}

std::uint32_t CMemoryManager::getCachedBytes()
{
    return __atomic_load_n(&cachedBytes_, __ATOMIC_SEQ_CST);
}

void createMemoryManager(P<IMemoryManager>& out)
{
    out = P<IMemoryManager>::adopt(new CMemoryManager(CMemoryManager::DefaultClassCount));
}

P<IMemoryManager> createMemoryManager()
{
    P<IMemoryManager> manager;
    createMemoryManager(manager);
    return manager;
}

} // namespace tavu
