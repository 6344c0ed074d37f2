/*
 * Sets an invalid-format message that quotes the URI, or a fixed sentence for null.
 */
#include "tavu/CURIFormatError.h"

namespace tavu {

CURIFormatError::CURIFormatError(const IURI* uri) : CURIError(String(), uri)
{
    message_ = uri ? String("The URI ('") + uri->toString() + "') has an invalid format."
                   : String("The URI has an invalid format.");
}

} // namespace tavu
