#pragma once
#include "tavu/CException.h"

namespace tavu {

// An error. A null type name reads "Error", a null message "Unspecified error".
class CError : public CException {
public:
    explicit CError(const String& message = String(), const String& typeName = String());
};

} // namespace tavu
