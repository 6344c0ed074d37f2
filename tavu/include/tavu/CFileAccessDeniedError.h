#pragma once
#include "tavu/CFileError.h"

namespace tavu {

class CFileAccessDeniedError : public CFileError {
public:
    // "Access to the file '<uri>' was denied."
    explicit CFileAccessDeniedError(const IURI* uri);
    // The message as given; the error keeps a copy of uri when there is one.
    explicit CFileAccessDeniedError(const String& message, const IURI* uri = nullptr);
};

} // namespace tavu
