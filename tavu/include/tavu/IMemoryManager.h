#pragma once
#include "tavu/IBase.h"
#include "tavu/P.h"

#include <cstdint>

namespace tavu {

class IMemoryBlock;

// Hands out blocks whose buffers are reused by power-of-two size class.
class IMemoryManager : public virtual IBase {
public:
    // Never null; its size is the size asked for.
    virtual P<IMemoryBlock> allocate(std::int32_t size) = 0;   // slot 0
    // Frees every parked block; blocks in use are not affected.
    virtual void clearCache() = 0;                             // slot 1
    // Each parked block counts with the lower bound of its class: half its buffer.
    virtual std::uint32_t getCachedBytes() = 0;                // slot 2
};

// A new manager with 30 size classes; each user keeps its own.
void createMemoryManager(P<IMemoryManager>& out);
P<IMemoryManager> createMemoryManager();

} // namespace tavu
