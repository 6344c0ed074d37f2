#pragma once
// One bound member call, the work of a thread. It is copied into the thread object.
#include "tavu/IBase.h"
#include "tavu/P.h"

namespace tavu {

struct ThreadRoutine {
    // Whether the thread keeps the target's object alive with a counted reference. Without
    // one the caller must keep the target alive until the routine has returned.
    enum class Hold { counted, frail };

    // Keeps the target alive while it is owned; see Hold.
    PFrail<IBase> keeper;
    // Calls the bound member function on `target`; its result is ignored.
    void (*method)(void* target) = nullptr;
    void* target = nullptr;

    void run() const { method(target); }

    // Binds `Method`, a member function of T without arguments, to `object`.
    template <auto Method, class T> static ThreadRoutine bind(T* object, Hold hold = Hold::counted)
    {
        ThreadRoutine routine;
        IBase* base = object;
        routine.keeper = hold == Hold::counted ? PFrail<IBase>::owning(base) : PFrail<IBase>(base);
        routine.method = [](void* t) { (static_cast<T*>(t)->*Method)(); };
        routine.target = object;
        return routine;
    }
};

} // namespace tavu
