#pragma once
#include "tavu/CMemoryBlockBase.h"
#include "tavu/P.h"

namespace tavu {

// A plain heap buffer, always exactly as large as last asked for: it does not grow
// geometrically, so callers that append often reserve ahead themselves.
class CMemoryBlock : public CMemoryBlockBase {
public:
    // Size 0 makes no buffer. Otherwise `size` bytes, copied from `bytes` when given.
    CMemoryBlock(std::int32_t size, const std::uint8_t* bytes);
    ~CMemoryBlock() override;
    CMemoryBlock(const CMemoryBlock&) = delete;
    CMemoryBlock& operator=(const CMemoryBlock&) = delete;

    // A new buffer of exactly `capacity` bytes holding the first bytes of the old one; the
    // old buffer is kept when the allocation fails.
    void setCapacity(std::int32_t capacity) override;
    void assign(const std::uint8_t* data, std::int32_t count) override;
    void ensureOwnBuffer() override;

private:
    // Keeps alive a buffer that the block does not own; null whenever ownsBuffer_ is true.
    P<IBase> bufferOwner_;
    bool ownsBuffer_ = true;
};

// A new plain block of `size` bytes with undefined content; the place of the call is only
// named for diagnosis.
P<IMemoryBlock> makeMemoryBlock(const char* file, int line, std::int32_t size);

} // namespace tavu
