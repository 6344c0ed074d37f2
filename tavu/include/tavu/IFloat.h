#pragma once
#include "tavu/IBase.h"

#include <cstdint>

namespace tavu {

// A boxed float value, as value lists store it.
class IFloat : public virtual IBase {
public:
    virtual void setValue(float value) = 0;  // slot 0
    virtual float getValue() const = 0;      // slot 1
};

} // namespace tavu
