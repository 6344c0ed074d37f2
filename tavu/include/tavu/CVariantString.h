#pragma once
#include "tavu/CVariant.h"

namespace tavu {

class CVariantString : public CVariant<String> {
public:
    explicit CVariantString(const String& value) : CVariant<String>(value) {}

    // The text itself.
    String asString() const override;
    // Shares the immutable text.
    P<IVariant> clone() const override;
};

} // namespace tavu
