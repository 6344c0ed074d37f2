#pragma once
#include "tavu/CArray.h"
#include "tavu/CObject.h"
#include "tavu/IVariant.h"

#include <cstdint>

namespace tavu {

// An ordered list of variants; each element is held with one reference.
class CVariantArray : public virtual IVariant, public CObject {
public:
    CVariantArray();

    // The elements' texts joined by ", ", without brackets.
    String asString() const override;
    P<IVariant> clone() const override;

    // value must not be null.
    void append(const P<IVariant>& value);
    // index from 0 to size() - 1; another index throws CInvalidArgError.
    P<IVariant> get(std::int32_t index) const;
    std::int32_t size() const;

private:
    static constexpr std::int32_t InitialCapacity = 10;

    const P<CArray> elements_;
};

} // namespace tavu
