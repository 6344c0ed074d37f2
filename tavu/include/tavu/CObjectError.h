#pragma once
#include "tavu/CError.h"

#include <typeinfo>

namespace tavu {

// An error about an object, described by the object itself, else by its class (type), else
// as unknown. A null message is the description; in a given one every %OBJECTDESC% becomes it.
class CObjectError : public CError {
public:
    CObjectError(IBase* object, const std::type_info* type, const String& message = String());

    String getObjectDescription() const { return objectDescription_; }

protected:
    String objectDescription_;
};

} // namespace tavu
