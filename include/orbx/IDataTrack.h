#pragma once
// The view of a data track (interface 13) through which the data that a track made for
// writing is to carry is attached. Its first 32 slots are the track's own.
#include "orbx/ITrack.h"

namespace orbx {

class IDataTrack : public ITrack {
public:
    // A null stream detaches; false on a recorded track or for an unreadable stream.
    virtual bool AttachData(IReadStream* data) = 0;                                   // slot 32

protected:
    ~IDataTrack() = default;
};

} // namespace orbx
