#pragma once
#include "tavu/CObject.h"
#include "tavu/IVariant.h"

namespace tavu {

class CVariantNull : public virtual IVariant, public CObject {
public:
    String asString() const override;
    P<IVariant> clone() const override;
};

} // namespace tavu
