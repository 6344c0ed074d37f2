#pragma once
// The face of a disc object through which the recording side reaches the disc's session and
// track model (interface 132). Its first three slots are the disc object's own: releasing the
// last reference through this face destroys the whole object.
#include "orbx/IInterface.h"

namespace orbx {

class ISessionTrackStructure;

class ISessionTrackStructureHolder : public IInterface {
public:
    // The model, with a reference; null before the disc was first read.
    virtual ISessionTrackStructure* GetSessionTrackStructure() = 0;         // slot 3

protected:
    ~ISessionTrackStructureHolder() = default;
};

} // namespace orbx
