#include "tavu/CFileAccessDeniedError.h"

#include "tavu/localize.h"

namespace tavu {

CFileAccessDeniedError::CFileAccessDeniedError(const IURI* uri) : CFileError(String(), uri)
{
    typeName_ = String("FileAccessDeniedError");
    message_ = localize(String("tavu.CFileAccessDeniedError.Desc"), String("Access to the file '%FILE%' was denied."))
                   .replaceAll(String("%FILE%"), displayText(uri));
}

CFileAccessDeniedError::CFileAccessDeniedError(const String& message, const IURI* uri) : CFileError(message, uri)
{
    typeName_ = String("FileAccessDeniedError");
}

} // namespace tavu
