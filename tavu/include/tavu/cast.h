#pragma once
// The cast protocol over IBase::queryCast. Results are raw pointers without a reference;
// a caller that keeps one wraps it in a P.
#include "tavu/IBase.h"

namespace tavu {

// The object that answers for `object`: itself, or the end of its delegate chain when
// followDelegate is true; null when the object refuses.
IBase* delegateTarget(IBase* object, bool followDelegate);

// Like delegateTarget with delegates followed, but a refusal throws CCastError.
IBase* checkedCastBase(IBase* object);

template <class T> T* dynamicCast(IBase* object, bool followDelegate = true)
{
    if (!object) return nullptr;
    IBase* delegate = nullptr;
    const CastAlternative* alternatives = nullptr;
    if (!object->queryCast(typeid(T), delegate, alternatives)) return nullptr;
    if (delegate && followDelegate) return dynamicCast<T>(delegate, true);
    if (T* direct = dynamic_cast<T*>(object)) return direct;
    for (const CastAlternative* node = alternatives; node; node = node->next)
        if (T* found = dynamicCast<T>(node->object, false)) return found;
    return nullptr;
}

template <class T> T* checkedCast(IBase* object);
template <> inline IBase* checkedCast<IBase>(IBase* object) { return checkedCastBase(object); }

} // namespace tavu
