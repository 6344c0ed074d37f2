#pragma once
// Interlocked counters. Every reference count of the library changes through these; each is
// one locked read-modify-write with a full barrier (sequentially consistent).
#include <cstdint>

namespace tavu {

inline void atomicIncrement(std::int32_t* counter)
{
    __atomic_add_fetch(counter, 1, __ATOMIC_SEQ_CST);
}

// True while the new value is not zero; false when this decrement reached zero.
inline bool atomicDecrement(std::int32_t* counter)
{
    return __atomic_sub_fetch(counter, 1, __ATOMIC_SEQ_CST) != 0;
}

} // namespace tavu
