#pragma once
#include "tavu/CMemoryBlockBase.h"
#include "tavu/P.h"

namespace tavu {

class CMemoryManager;

// A block whose buffer is 2^(sizeClass + 1) bytes and which, when its last reference goes,
// is parked on its manager's free list of that class instead of being destroyed. Made only
// by CMemoryManager.
class CCachedMemoryBlock : public CMemoryBlockBase {
public:
    CCachedMemoryBlock(CMemoryManager* manager, std::int32_t size, int sizeClass);
    ~CCachedMemoryBlock() override;
    CCachedMemoryBlock(const CCachedMemoryBlock&) = delete;
    CCachedMemoryBlock& operator=(const CCachedMemoryBlock&) = delete;

    std::int32_t release() override;

    // Growing trades this block's buffer for one of a larger class from the manager; the old
    // buffer is parked, not freed. Beyond the manager's largest class CCastError is thrown
    // and the block is left as it was.
    void setCapacity(std::int32_t capacity) override;
    void assign(const std::uint8_t* data, std::int32_t count) override;
    void ensureOwnBuffer() override {}

    // Replaces the buffer fields without freeing or copying anything.
    virtual void setBuffer(std::uint8_t* data, std::int32_t capacity, int sizeClass);

    int getSizeClass() const { return sizeClass_; }

private:
    friend class CMemoryManager;

    int sizeClass_;
    P<CMemoryManager> manager_;       // null while parked
    CCachedMemoryBlock* next_ = nullptr;
};

} // namespace tavu
