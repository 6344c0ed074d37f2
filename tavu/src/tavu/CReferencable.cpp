#include "tavu/CReferencable.h"

#include "tavu/atomic.h"

namespace tavu {

void CReferencable::addRef()
{
    atomicIncrement(&count_);
}

std::int32_t CReferencable::release()
{
    if (atomicDecrement(&count_)) return 1;
    __atomic_store_n(&count_, ReleasedCount, __ATOMIC_SEQ_CST);
    std::int32_t r = destroy();
    return r ? r : 1;
}

std::int32_t CReferencable::destroy()
{
    delete this;
    return 1;
}

} // namespace tavu
