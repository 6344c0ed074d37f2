#pragma once
#include "tavu/CURIError.h"

namespace tavu {

class CURIFormatError : public CURIError {
public:
    explicit CURIFormatError(const IURI* uri);
};

} // namespace tavu
