#pragma once
#include "tavu/IBase.h"

namespace tavu {

// Told each time the system's message loop finds its queue empty, before it waits.
class IWorkLoopListener : public virtual IBase {
public:
    virtual void onIdle() = 0;  // slot 0
};

} // namespace tavu
