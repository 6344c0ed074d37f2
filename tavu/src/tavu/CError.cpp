#include "tavu/CError.h"

namespace tavu {

CError::CError(const String& message, const String& typeName)
    : CException(message.isNull() ? String("Unspecified error") : message, typeName.isNull() ? String("Error") : typeName)
{
}

} // namespace tavu
