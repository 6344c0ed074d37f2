#pragma once
#include "tavu/IBase.h"

#include <cstdint>

namespace tavu {

class IComparable : public virtual IBase {
public:
    // Negative, 0 or positive as this object orders before, with or after the other.
    virtual std::int32_t compareTo(IBase* other) const = 0;  // slot 0
};

} // namespace tavu
