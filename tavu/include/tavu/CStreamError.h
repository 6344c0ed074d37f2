#pragma once
#include "tavu/CURIError.h"

namespace tavu {

class CStreamError : public CURIError {
public:
    explicit CStreamError(const String& message, const IURI* uri = nullptr) : CURIError(message, uri) {}
};

} // namespace tavu
