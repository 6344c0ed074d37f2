#pragma once
// A file of the data tree. Its attached object is the host's or the populator's; the tree
// does not use it (it may be a read-stream creator, which callers query for 47).
#include "orbx/IDataComponentNode.h"

namespace orbx {

class IDataComponentFile : public IDataComponentNode {
public:
    // OnAttachedObjectChanging first, then the new object is kept (referenced) and the old
    // one released.
    virtual void SetAttachedObject(IInterface* object) = 0;                  // slot 15
    // Referenced, or null.
    virtual IInterface* GetAttachedObject() = 0;                             // slot 16

protected:
    ~IDataComponentFile() = default;
};

} // namespace orbx
