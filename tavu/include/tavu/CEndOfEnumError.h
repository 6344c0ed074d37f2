#pragma once
#include "tavu/CInvalidObjectStateError.h"

namespace tavu {

// An enumerator was asked for an element after its last one.
class CEndOfEnumError : public CInvalidObjectStateError {
public:
    explicit CEndOfEnumError(IBase* object = nullptr, const std::type_info* type = nullptr)
        : CInvalidObjectStateError(String("end of enumeration already reached"), object, type) {}
};

} // namespace tavu
