#pragma once
#include "tavu/CError.h"

namespace tavu {

class CReadOnlyError : public CError {
public:
    explicit CReadOnlyError(const String& name) : CError(String("The object ") + name + " is read-only and cannot be changed.") {}
};

} // namespace tavu
