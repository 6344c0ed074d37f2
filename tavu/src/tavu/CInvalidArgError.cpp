#include "tavu/CInvalidArgError.h"

namespace tavu {

CInvalidArgError::CInvalidArgError(const String& argumentName, const String& methodName, IBase* object,
                                   const std::type_info* type)
    : CObjectError(object, type), methodName_(methodName), argumentName_(argumentName)
{
    String method = methodName.isEmpty() ? String("unspecified method") : methodName;
    String argument = argumentName.isEmpty() ? String("unspecified argument") : argumentName;
    message_ = String("An invalid argument was passed to method '") + method + "' of '" + objectDescription_ + "': " + argument;
}

} // namespace tavu
