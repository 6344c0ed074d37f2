#pragma once
// A typed value of a settings tree: null, Boolean, 64-bit integer, double, string, array or
// map. The kinds carry no tag: tell them apart with dynamicCast on the concrete classes.
#include "tavu/IBase.h"
#include "tavu/P.h"
#include "tavu/String.h"

namespace tavu {

class IVariant : public virtual IBase {
public:
    // The plain text of the value (no quotes, no escapes); not IBase::toString.
    virtual String asString() const = 0;   // slot 0
    // An independent deep copy.
    virtual P<IVariant> clone() const = 0; // slot 1
};

} // namespace tavu
