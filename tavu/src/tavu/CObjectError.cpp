#include "tavu/CObjectError.h"

#include "tavu/typeName.h"

namespace tavu {

namespace {
String describe(IBase* object, const std::type_info* type)
{
    if (object) return String("object: ") + object->toString();
    if (type) return String("object class: ") + readableTypeName(*type);
    return String("unknown object");
}
}

CObjectError::CObjectError(IBase* object, const std::type_info* type, const String& message)
    : CError(String(), String("Object error")), objectDescription_(describe(object, type))
{
    message_ = message.isNull() ? objectDescription_ : message.replaceAll(String("%OBJECTDESC%"), objectDescription_);
}

} // namespace tavu
