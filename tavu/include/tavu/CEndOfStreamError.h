#pragma once
#include "tavu/CStreamError.h"

namespace tavu {

// The data ended before what was asked for. A URI only names the stream in the message; it
// is not kept.
class CEndOfStreamError : public CStreamError {
public:
    explicit CEndOfStreamError(const IURI* uri = nullptr);
};

} // namespace tavu
