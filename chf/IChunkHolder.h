#pragma once
#include "chf/IChunkSpaceListener.h"
#include "chf/IInterface.h"

namespace chf {

class CChunkStream;

// The face an enclosing chunk shows to its open children. It shares the space listener with
// the chunk stream, so one chunk object has one reference count for all its faces.
class IChunkHolder : public virtual IInterface, public virtual IChunkSpaceListener {
public:
    virtual void addRef() = 0;                        // slot 0
    virtual void release() = 0;                       // slot 1
    // Unlinks a child that is closing from the list of open children.
    virtual void childClosed(CChunkStream* child) = 0;  // slot 2
};

} // namespace chf
