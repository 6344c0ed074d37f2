#pragma once
#include "tavu/IBase.h"

namespace tavu {

// One column of per-thread entries: each operation acts on the calling thread's entry.
class IThreadLocalStorage : public virtual IBase {
public:
    virtual void setValue(void* value) = 0;                    // slot 0
    // Null in a thread that set nothing.
    virtual void* getValue() = 0;                              // slot 1
    // The entry takes a reference to the object (null releases the stored one).
    virtual void setObject(IBase* object) = 0;                 // slot 2
    // Borrowed: no reference is added for the caller. The entry keeps its reference until it
    // is overwritten, the storage is destroyed or the thread ends.
    virtual IBase* getObject() = 0;                            // slot 3
};

} // namespace tavu
