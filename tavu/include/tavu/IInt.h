#pragma once
#include "tavu/IBase.h"

#include <cstdint>

namespace tavu {

// A boxed 32-bit signed value, as value lists store it.
class IInt : public virtual IBase {
public:
    virtual void setValue(std::int32_t value) = 0;  // slot 0
    virtual std::int32_t getValue() const = 0;      // slot 1
};

} // namespace tavu
