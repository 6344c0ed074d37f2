#pragma once
#include "tavu/IBase.h"

namespace tavu {

// A job posted to run once on the thread of the system object's windows.
class IAction : public virtual IBase {
public:
    virtual void run() = 0;  // slot 0
};

} // namespace tavu
