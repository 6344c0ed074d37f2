#pragma once
#include "tavu/IEnum.h"
#include "tavu/TMultiEnum.h"

namespace tavu {

// The multi enumerator over counted-element enumerators (see TMultiEnum).
class CMultiEnum : public TMultiEnum<IEnum> {
public:
    CMultiEnum() = default;

    PC<IBase> nextConstElement() override;
    P<IBase> nextElement() override;
};

} // namespace tavu
