#pragma once
#include "tavu/IStreamBase.h"
#include "tavu/IStreamMarker.h"

namespace tavu {

// The resetable part that every resetable stream kind declares again.
class IResetableStream : public virtual IStreamBase {
public:
    // A marker of the current position, with one reference for the caller.
    virtual P<IStreamMarker> mark() = 0;              // slot 0
    // Returns to the position the marker holds. A marker of another kind of stream throws
    // CCastError, a null one CInvalidArgError; the position is then unchanged.
    virtual void reset(IStreamMarker* marker) = 0;    // slot 1
};

} // namespace tavu
