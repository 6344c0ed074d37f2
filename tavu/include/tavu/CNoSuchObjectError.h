#pragma once
#include "tavu/CError.h"

namespace tavu {

class CNoSuchObjectError : public CError {
public:
    explicit CNoSuchObjectError(const String& message = String()) : CError(message.isNull() ? String("No such object.") : message) {}
};

} // namespace tavu
