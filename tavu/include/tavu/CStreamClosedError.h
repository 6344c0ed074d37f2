#pragma once
#include "tavu/CStreamError.h"

namespace tavu {

class CStreamClosedError : public CStreamError {
public:
    CStreamClosedError() : CStreamError(String("The stream has been closed.")) {}
};

} // namespace tavu
