#include "tavu/CInvalidObjectStateError.h"

namespace tavu {

CInvalidObjectStateError::CInvalidObjectStateError(const String& stateDescription, IBase* object, const std::type_info* type)
    : CObjectError(object, type), stateDescription_(stateDescription)
{
    message_ = String("The object is in an invalid state (") + objectDescription_ + "): " + stateDescription + ".";
}

} // namespace tavu
