#pragma once
#include "tavu/CObjectError.h"

#include <typeinfo>

namespace tavu {

// An object could not be cast to the target type. The object must not be null.
class CCastError : public CObjectError {
public:
    CCastError(IBase* object, const std::type_info& target);
    // A null target reads as an unknown type.
    CCastError(IBase* object, const std::type_info* target);
};

} // namespace tavu
