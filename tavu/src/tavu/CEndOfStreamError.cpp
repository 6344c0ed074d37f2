#include "tavu/CEndOfStreamError.h"

namespace tavu {

CEndOfStreamError::CEndOfStreamError(const IURI* uri) : CStreamError(String("Unexpected end of data stream."), uri)
{
    // Set after the base so that a "%URI%" inside the URI's own text stays as it is.
    if (uri) message_ = String("Unexpected end of data stream (uri: '") + uri->toString() + "').";
}

} // namespace tavu
