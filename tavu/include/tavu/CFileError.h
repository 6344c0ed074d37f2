#pragma once
#include "tavu/CURIError.h"

namespace tavu {

class CFileError : public CURIError {
public:
    CFileError(const String& message, const IURI* uri);
};

} // namespace tavu
