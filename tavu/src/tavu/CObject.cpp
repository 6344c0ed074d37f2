#include "tavu/CObject.h"

#include "tavu/String.h"
#include "tavu/typeName.h"

#include <typeinfo>

namespace tavu {

String CObject::toString() const
{
    return readableTypeName(typeid(*this)) + " object";
}

} // namespace tavu
