#include "tavu/CCastError.h"

#include "tavu/typeName.h"

namespace tavu {

namespace {
String castMessage(IBase* object, const std::type_info* target)
{
    String from = object ? readableTypeName(typeid(*object)) : String("unknown");
    String to = target ? readableTypeName(*target) : String("unknown");
    return String("Error casting a '") + from + "' object to '" + to + "'.";
}
}

CCastError::CCastError(IBase* object, const std::type_info& target) : CCastError(object, &target) {}

CCastError::CCastError(IBase* object, const std::type_info* target)
    : CObjectError(object, nullptr, castMessage(object, target))
{
    typeName_ = String("Cast error");
}

} // namespace tavu
