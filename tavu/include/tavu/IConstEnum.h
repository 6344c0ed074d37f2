#pragma once
#include "tavu/IBase.h"
#include "tavu/P.h"

#include <cstdint>

namespace tavu {

// The enumerator every container hands out: reads its elements once, in order, through
// pointers to constant objects.
class IConstEnum : public virtual IBase {
public:
    virtual bool hasMoreElements() = 0;  // slot 0
    // The number of elements of the whole enumeration, or -1 when not known in advance.
    virtual std::int32_t getCount() = 0;  // slot 1
    // The next element (a null element comes back as null); throws CEndOfEnumError when no
    // element is left.
    virtual PC<IBase> nextConstElement() = 0;  // slot 2
    // The next read starts from the first element again.
    virtual void reset() = 0;  // slot 3
};

} // namespace tavu
