#include "tavu/CURIError.h"

namespace tavu {

CURIError::CURIError(const String& message, const IURI* uri) : CError(String(), String())
{
    if (uri) uri_ = uri->clone();
    if (!message.isNull())
        message_ = message.replaceAll(String("%URI%"), uri ? uri->toString() : String("<uri unknown>"));
}

P<IURI> CURIError::getURI() const
{
    return uri_;
}

String CURIError::displayText(const IURI* uri)
{
    return uri ? uri->toString() : String("<uri unknown>");
}

} // namespace tavu
