#pragma once
#include "tavu/CObject.h"
#include "tavu/IVariant.h"

namespace tavu {

// One immutable value of type T; a map entry changes by storing a new variant.
template <class T> class CVariant : public virtual IVariant, public CObject {
public:
    explicit CVariant(const T& value) : value_(value) {}

    virtual T getValue() const { return value_; }

protected:
    const T value_;
};

} // namespace tavu
