#pragma once
#include "tavu/IBase.h"

namespace tavu {

// One platform thread-local slot: a pointer per thread, null in a thread that stored none.
class ISimpleThreadLocalStorage : public virtual IBase {
public:
    virtual void setValue(void* value) = 0;                    // slot 0
    virtual void* getValue() = 0;                              // slot 1
};

} // namespace tavu
