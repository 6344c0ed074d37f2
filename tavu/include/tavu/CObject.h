#pragma once
#include "tavu/CReferencable.h"
#include "tavu/IBase.h"

namespace tavu {

// The common base of every class: one count (CReferencable) behind the one IBase part.
// A concrete class derives from CObject and, virtually, from each interface it implements.
class CObject : public CReferencable, public virtual IBase {
public:
    void addRef() override { CReferencable::addRef(); }
    std::int32_t release() override { return CReferencable::release(); }
    // Default hook: cast this object itself.
    bool queryCast(const std::type_info&, IBase*&, const CastAlternative*&) override { return true; }
    // The most-derived class name as run-time type information spells it, then " object".
    String toString() const override;
};

} // namespace tavu
