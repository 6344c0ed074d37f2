#pragma once
#include "tavu/CVariant.h"

namespace tavu {

class CVariantBoolean : public CVariant<bool> {
public:
    explicit CVariantBoolean(bool value) : CVariant<bool>(value) {}

    // "true" or "false".
    String asString() const override;
    P<IVariant> clone() const override;
};

} // namespace tavu
