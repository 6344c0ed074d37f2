#include "tavu/CEndOfStreamError.h"

namespace tavu {

CEndOfStreamError::CEndOfStreamError(const IURI* uri) : CStreamError(String("Unexpected end of data stream."))
{
    if (uri) message_ = String("Unexpected end of data stream (uri: '") + uri->toString() + "').";
}

} // namespace tavu
