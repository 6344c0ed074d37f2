#pragma once
#include "tavu/CError.h"

namespace tavu {

class CParseError : public CError {
public:
    explicit CParseError(const String& message) : CError(message, String("Parse error")) {}
};

} // namespace tavu
