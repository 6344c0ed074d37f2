#pragma once
// Interface 132 of a disc to be written: the sessions and tracks the disc holds now, which
// a blank-disc session/track model of the disc's type takes over to find where the next
// track may go.
#include "core/IInterface.h"

namespace orbx {

class ISessionTrackStructure;

class ISessionTrackStateHolder : public IInterface {
public:
    // With a reference; null when the disc's layout is not known.
    virtual ISessionTrackStructure* GetSessionTrackState() = 0;  // slot 3

protected:
    ~ISessionTrackStateHolder() = default;
};

} // namespace orbx
