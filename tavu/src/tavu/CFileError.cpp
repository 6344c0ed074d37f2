#include "tavu/CFileError.h"

namespace tavu {

CFileError::CFileError(const String& message, const IURI* uri) : CURIError(message, uri)
{
    typeName_ = String("FileError");
}

} // namespace tavu
