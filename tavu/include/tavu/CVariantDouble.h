#pragma once
#include "tavu/CVariant.h"

namespace tavu {

class CVariantDouble : public CVariant<double> {
public:
    explicit CVariantDouble(double value) : CVariant<double>(value) {}

    // The "%g" text (six significant digits): for display, not for storage.
    String asString() const override;
    P<IVariant> clone() const override;
};

} // namespace tavu
