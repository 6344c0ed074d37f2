#pragma once
#include "tavu/IBase.h"

#include <cstdint>

namespace tavu {

// A boxed boolean value, as value lists store it.
class IBool : public virtual IBase {
public:
    virtual void setValue(bool value) = 0;  // slot 0
    virtual bool getValue() const = 0;      // slot 1
};

} // namespace tavu
