#pragma once
#include "tavu/CFileError.h"

namespace tavu {

class CFileNotFoundError : public CFileError {
public:
    // "The file could not be found."
    CFileNotFoundError();
    // "The file '<uri>' was not found."
    explicit CFileNotFoundError(const IURI* uri);
    explicit CFileNotFoundError(const String& message);
    // The URI's message, a blank and the detail.
    CFileNotFoundError(const String& detail, const IURI* uri);
};

} // namespace tavu
