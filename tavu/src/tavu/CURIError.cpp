#include "tavu/CURIError.h"

#include "tavu/IPathes.h"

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

// Messages name a file the way its user knows it: a local file by its Windows path, anything
// else by the URI's text. Building an error must never fail in turn, so the URI's text also
// stands in when the path cannot be made (a name too long for Windows, a torn-down library).
String CURIError::displayText(const IURI* uri)
{
    if (!uri) return String("<uri unknown>");
    try {
        String path = getPathes()->toWindowsPath(*uri, true);
        if (!path.isNull() && !path.isEmpty()) return path;
    } catch (...) {
    }
    return uri->toString();
}

} // namespace tavu
