#pragma once
#include "tavu/CVariant.h"

#include <cstdint>

namespace tavu {

class CVariantInt64 : public CVariant<std::int64_t> {
public:
    explicit CVariantInt64(std::int64_t value) : CVariant<std::int64_t>(value) {}

    // Decimal, with a minus sign for negative values.
    String asString() const override;
    P<IVariant> clone() const override;
};

} // namespace tavu
