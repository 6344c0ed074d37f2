#pragma once
#include "tavu/IBase.h"

#include <cstdint>

namespace tavu {

// A boxed 64-bit signed value, as value lists store it.
class IInt64 : public virtual IBase {
public:
    virtual void setValue(std::int64_t value) = 0;  // slot 0
    virtual std::int64_t getValue() const = 0;      // slot 1
};

} // namespace tavu
