#pragma once
#include "tavu/CFileError.h"

namespace tavu {

class CFileAccessDeniedError : public CFileError {
public:
    // "Access to the file '<uri>' was denied."
    explicit CFileAccessDeniedError(const IURI* uri);
    explicit CFileAccessDeniedError(const String& message);
};

} // namespace tavu
