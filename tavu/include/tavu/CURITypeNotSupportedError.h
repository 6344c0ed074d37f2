#pragma once
#include "tavu/CURIError.h"

namespace tavu {

class CURITypeNotSupportedError : public CURIError {
public:
    explicit CURITypeNotSupportedError(const IURI* uri);
};

} // namespace tavu
