#pragma once
#include "tavu/IConstEnum.h"

namespace tavu {

// An enumerator whose elements may be changed by the reader.
class IEnum : public virtual IConstEnum, public virtual IBase {
public:
    // The element nextConstElement would give; throws CEndOfEnumError at the end.
    virtual P<IBase> nextElement() = 0;  // slot 0
};

} // namespace tavu
