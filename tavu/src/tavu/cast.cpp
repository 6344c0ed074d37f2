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
