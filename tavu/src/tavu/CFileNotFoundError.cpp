#include "tavu/CFileNotFoundError.h"

#include "tavu/localize.h"

namespace tavu {

CFileNotFoundError::CFileNotFoundError() : CFileError(String(), nullptr)
{
    typeName_ = String("FileNotFoundError");
    message_ = localize(String("tavu.CFileNotFoundError.GeneralDesc"), String("The file could not be found."));
}

CFileNotFoundError::CFileNotFoundError(const IURI* uri) : CFileError(String(), uri)
{
    typeName_ = String("FileNotFoundError");
    message_ = localize(String("tavu.CFileNotFoundError.Desc"), String("The file '%FILE%' was not found."))
                   .replaceAll(String("%FILE%"), displayText(uri));
}

CFileNotFoundError::CFileNotFoundError(const String& message) : CFileError(message, nullptr)
{
    typeName_ = String("FileNotFoundError");
}

CFileNotFoundError::CFileNotFoundError(const String& detail, const IURI* uri) : CFileNotFoundError(uri)
{
    message_ = message_ + " " + detail;
}

} // namespace tavu
