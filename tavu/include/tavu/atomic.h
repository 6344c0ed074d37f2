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

// Returns the value the counter had before the addition.
inline std::int32_t atomicAdd(std::int32_t* counter, std::int32_t amount)
{
    return __atomic_fetch_add(counter, amount, __ATOMIC_SEQ_CST);
}

inline void atomicSubtract(std::int32_t* counter, std::int32_t amount)
{
    __atomic_sub_fetch(counter, amount, __ATOMIC_SEQ_CST);
}

} // namespace tavu
