#pragma once
#include "tavu/IBase.h"

namespace tavu {

// Told when an object it watches is being destroyed.
class IObjectDestructListener : public virtual IBase {
public:
    virtual void onObjectDestruct(IBase* object) = 0;  // slot 0
};

} // namespace tavu
