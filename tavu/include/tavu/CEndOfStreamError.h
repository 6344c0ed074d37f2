#pragma once
#include "tavu/CStreamError.h"

namespace tavu {

// The data ended before what was asked for. With a URI the message names the stream and the
// error keeps its own copy of the URI, so a handler can still read it after the caller's
// object is gone.
class CEndOfStreamError : public CStreamError {
public:
    explicit CEndOfStreamError(const IURI* uri = nullptr);
};

} // namespace tavu
