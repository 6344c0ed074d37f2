#include "tavu/cast.h"

namespace tavu {

IBase* delegateTarget(IBase* object, bool followDelegate)
{
    while (object) {
        IBase* delegate = nullptr;
        const CastAlternative* alternatives = nullptr;
        if (!object->queryCast(typeid(IBase), delegate, alternatives)) return nullptr;
        if (!delegate || !followDelegate) return object;
        object = delegate;
    }
    return nullptr;
}

} // namespace tavu

#include "tavu/CCastError.h"

namespace tavu {

IBase* checkedCastBase(IBase* object)
{
    if (!object) return nullptr;
    IBase* delegate = nullptr;
    const CastAlternative* alternatives = nullptr;
    if (!object->queryCast(typeid(IBase), delegate, alternatives)) throw CCastError(object, typeid(IBase));
    IBase* result = delegate ? delegateTarget(delegate, true) : object;
    if (!result) throw CCastError(object, typeid(IBase));
    return result;
}

} // namespace tavu
