#pragma once
#include "tavu/CObject.h"
#include "tavu/IMemoryManager.h"
#include "tavu/P.h"

#include <cstdint>
#include <memory>

namespace tavu {

class CCachedMemoryBlock;
class IMutex;

// A request of n bytes falls in class floor(log2 n) (0 for 0 bytes), whose blocks have
// 2^(class + 1) bytes; requests beyond the last class get plain blocks. Each class keeps its
// parked blocks last in, first out, under a lock of its own.
class CMemoryManager : public CObject, public virtual IMemoryManager {
public:
    static constexpr int DefaultClassCount = 30;
    static constexpr int MaxClassCount = 30;

    // A count above MaxClassCount is taken as MaxClassCount: larger requests get plain blocks.
    explicit CMemoryManager(int classCount);
    ~CMemoryManager() override;
    CMemoryManager(const CMemoryManager&) = delete;
    CMemoryManager& operator=(const CMemoryManager&) = delete;

    P<IMemoryBlock> allocate(std::int32_t size) override;
    void clearCache() override;
    std::uint32_t getCachedBytes() override;

    // Parks a block whose count has just reached 0; called only by the block's release.
    void giveBack(CCachedMemoryBlock* block);

    static int sizeClassOf(std::int32_t size);
    int getClassCount() const { return classCount_; }

private:
    struct SizeClass {
        P<IMutex> mutex;
        CCachedMemoryBlock* freeList = nullptr;
    };

    std::uint32_t cachedBytes_ = 0;
    std::unique_ptr<SizeClass[]> sizeClasses_;
    int classCount_;
};

} // namespace tavu
