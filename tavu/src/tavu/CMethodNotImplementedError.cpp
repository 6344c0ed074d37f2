#include "tavu/CMethodNotImplementedError.h"

namespace tavu {

CMethodNotImplementedError::CMethodNotImplementedError(const String& methodName, IBase* object, const std::type_info* type)
    : CObjectError(object, type), methodName_(methodName)
{
    String method = methodName.isEmpty() ? String("unspecified method.") : methodName + ".";
    message_ = String("Method not implemented (") + objectDescription_ + "): " + method;
}

} // namespace tavu
