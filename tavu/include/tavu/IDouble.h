#pragma once
#include "tavu/IBase.h"

#include <cstdint>

namespace tavu {

// A boxed double value, as value lists store it.
class IDouble : public virtual IBase {
public:
    virtual void setValue(double value) = 0;  // slot 0
    virtual double getValue() const = 0;      // slot 1
};

} // namespace tavu
