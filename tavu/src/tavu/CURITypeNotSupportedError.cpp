/*
 * Sets an unsupported-type message that quotes the URI, or a fixed sentence when uri is null.
 */
#include "tavu/CURITypeNotSupportedError.h"

namespace tavu {

CURITypeNotSupportedError::CURITypeNotSupportedError(const IURI* uri) : CURIError(String(), uri)
{
    message_ = uri ? String("This type of URI ('") + uri->toString() + "') is not supported."
                   : String("This type URI is not supported.");
}

} // namespace tavu
