#pragma once
#include "tavu/CError.h"

namespace tavu {

class CJsonParserError : public CError {
public:
    explicit CJsonParserError(const String& message) : CError(message, String("JSONParser Error")) {}
};

} // namespace tavu
