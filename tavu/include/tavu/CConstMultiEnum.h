#pragma once
#include "tavu/IConstEnum.h"
#include "tavu/TMultiEnum.h"

namespace tavu {

// The multi enumerator over constant enumerators (see TMultiEnum).
class CConstMultiEnum : public TMultiEnum<IConstEnum> {
public:
    CConstMultiEnum() = default;

    PC<IBase> nextConstElement() override;
};

} // namespace tavu
