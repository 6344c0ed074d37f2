#pragma once
#include "tavu/CObject.h"
#include "tavu/IEnum.h"

namespace tavu {

// An enumeration without elements.
class CEmptyEnum : public CObject, public virtual IEnum {
public:
    bool hasMoreElements() override { return false; }
    std::int32_t getCount() override { return 0; }
    // Both reads throw CEndOfEnumError.
    PC<IBase> nextConstElement() override;
    P<IBase> nextElement() override;
    void reset() override {}
};

P<IEnum> makeEmptyEnum();

} // namespace tavu
